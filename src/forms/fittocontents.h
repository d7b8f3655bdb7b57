#pragma once

#include <QObject>
#include <QSize>

class QWidget;

// Keeps a window at no less than its designed least size and at no less than
// what its layout needs: a translated text, a larger font or a longer list item
// (a modem's name found after the window showed) grows the window instead of
// cutting its widgets. A window of fixed size stays fixed, at the larger size.
class FitToContents : public QObject
{
    Q_OBJECT
public:
    // Watches `window` (and is owned by it) from now on and fits it once.
    static void install(QWidget *window);
    // Whether `event` on a watched widget may change what its contents need: a
    // child's size hint (a layout request), its font, language or style, or
    // its first show.
    static bool changesContents(const QEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FitToContents(QWidget *window);
    void fit();

    QWidget *m_window;
    QSize m_designed;
    bool m_fixed;
};
