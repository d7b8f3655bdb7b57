#pragma once

#include <QDialog>
#include <QPointer>

struct GatewayDesc;
class XelForm;
namespace Ui {
class AcceptConfig;
}

// The synchronisation dialog of one XEL-08 whose configuration checksum differs
// from the station's copy: the operator takes the device's settings into the
// station (a full download) or writes the station's settings to the device (the
// model check, then the full upload). Either choice emits signConfrmDlg, and so
// does a dismissal (Cancel, Escape, the close button), which puts the
// synchronisation off and lets the device's poll go on; the main window then
// destroys the dialog and opens the next waiting node's.
class AcceptConfig : public QDialog
{
    Q_OBJECT
public:
    AcceptConfig(XelForm *form, QWidget *parent = nullptr);
    ~AcceptConfig() override;

    XelForm *xelForm() const { return form; }
    GatewayDesc *node() const { return m_node; }
    Ui::AcceptConfig *ui = nullptr;
    bool choicePending = false;

signals:
    void signConfrmDlg();

public slots:
    void reject() override;
    void finishButton2();

private slots:
    void on_acceptConfigPushButtonUp_2_pressed();
    void on_acceptConfigPushButtonDown_2_pressed();

private:
    QPointer<XelForm> form;
    GatewayDesc *m_node = nullptr; // compared only, never followed after the form went
    bool m_done = false;           // a choice or a dismissal was made
};
