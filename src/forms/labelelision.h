#pragma once

#include <QObject>
#include <QString>

class QLabel;

// A one-line label that shows its text elided at the right end where it is
// narrower than the text, the whole text in its tooltip then: a long node path
// never widens the window that shows it. The label takes no width from its
// text (its layout gives it what the other items leave); its text() stays whole.
class LabelElision : public QObject
{
    Q_OBJECT
public:
    // Watches `label` (and is owned by it) from now on.
    static void install(QLabel *label);
    static bool installedOn(const QLabel *label);
    // The text as the label shows it at its present width and font.
    static QString shownText(const QLabel *label);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit LabelElision(QLabel *label);
};
