#pragma once

#include <QProgressDialog>
#include <QString>

#include "fileguard/checkprogress.h"

class QCloseEvent;
class QLabel;

// The box a start shows while it checks the whole database file before the
// window is there (EventStore::checkingWholeFile): titled "XEL Dozidez", it
// says that the station checks its file, why, and how far the check is. It
// has no button and the operator cannot close it: the check ends by itself.
// A signal that ends the start cancels it (answerBoxesWithOk), and its
// `canceled` stops the check.
class StartCheckBox : public QProgressDialog
{
    Q_OBJECT
public:
    explicit StartCheckBox(QWidget *parent = nullptr);

    // Shows the box (at the first call) with `percent` (0 to 100) and the text of `reason`.
    void showProgress(int percent, CheckProgress::Reason reason);
    // What the box says for `reason`.
    static QString text(CheckProgress::Reason reason);

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_text;
};
