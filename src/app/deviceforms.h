#pragma once

#include <QObject>

#include "tree/deviceformmaker.h"

class BaseDevice;
struct GatewayDesc;
class QWidget;
class SettingDialog;

// Makes the device forms of the nodes and wires them to the station: a gateway's
// or converter's form, a XEL-08's form. The forms' reports come out of its
// signals: their events and alarms, and a XEL-08's saves, re-reads and checksum
// mismatches; the main window connects them to its slots once.
class DeviceForms : public QObject, public DeviceFormMaker
{
    Q_OBJECT

public:
    // `window`: the forms that open on their own open at its position.
    explicit DeviceForms(QWidget *window, QObject *parent = nullptr);

    // The station's settings the new forms take (read when a form is made).
    void setSettings(SettingDialog *settings) { m_settings = settings; }

    // The form of a gateway or converter with the station's settings (a
    // converter's in its SFP mode); not yet wired. Null for other nodes and where
    // the build has no gateway form.
    BaseDevice *createGatewayForm(GatewayDesc *desc) override;
    // The form of a XEL-08 with the station's settings and poll interval, wired.
    void createXelForm(GatewayDesc *desc) override;
    // Wires a device form to the station; a second call for the same form adds
    // nothing.
    void connectDeviceForm(BaseDevice *form) override;

signals:
    // Every form's BaseDevice signals of the same names.
    void msgToMain(GatewayDesc *desc);
    void enableAlarm(GatewayDesc *desc);
    void stpAlarm(GatewayDesc *desc);
    void ntAlarm(GatewayDesc *desc);
    // A XEL-08 form's XelForm signals of the same names.
    void signSaveXEL(GatewayDesc *desc);
    void sgnReReadXelForm(GatewayDesc *desc);
    void signDNMatchXEL(GatewayDesc *desc);

private:
    QWidget *m_window = nullptr;
    SettingDialog *m_settings = nullptr;
};
