#pragma once

#include <QProgressDialog>
#include <QString>

class QCloseEvent;
class QLabel;

// The box a start shows while another program has the database file open
// (EventStore::waitingForOthers): titled "XEL Dozidez", it names that program
// and says that the station starts once the file is closed, which it then does
// by itself. Its one button, "Quit", ends the start with nothing changed; so
// does a signal that ends the start (answerBoxesWithOk cancels it).
class StartWaitBox : public QProgressDialog
{
    Q_OBJECT
public:
    explicit StartWaitBox(QWidget *parent = nullptr);

    // Shows the box (at the first call), naming `holder` and the file.
    void showHolder(const QString &holder, const QString &fileName);
    // What the box says.
    static QString text(const QString &holder, const QString &fileName);

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_text;
};
