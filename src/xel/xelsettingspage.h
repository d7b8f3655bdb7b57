#pragma once

#include <QObject>
#include <QRect>

namespace Ui {
class XelForm;
}

// The XEL-08 window's Settings page places its groups and buttons by hand, with
// no layout, so they keep their places when the window is resized. This keeps
// each of them at no less than its designed size and at no less than its
// contents need (the translated texts at the form's font), and the page's
// contents (inside the page's vertical scroll) as large as what they hold: it
// places them again whenever their font, language or one of the children's
// size hints changes.
class XelSettingsPageFit : public QObject
{
    Q_OBJECT
public:
    // Installs itself on the page contents of `ui` (a child of them) and places the
    // page's widgets once.
    static void install(Ui::XelForm *ui);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    XelSettingsPageFit(Ui::XelForm *ui, QObject *parent);
    void fit();

    Ui::XelForm *m_ui;
    QRect m_general;
    QRect m_network;
    QRect m_authentication;
    QRect m_protocols;
    QRect m_save;
    QRect m_reset;
    QRect m_reboot;
    int m_protocolsMaxHeight = 0;
    bool m_fitting = false;
};
