// DeviceForms: the device forms of the nodes and their wiring to the station.
#include "app/deviceforms.h"

#include <QWidget>

#include "core/gatewaydesc.h"
#include "forms/settingdialog.h"
#include "snmp/basedevice.h"
#include "xel/xelform.h"

#if __has_include("gateway/gatewayform.h")
#include "gateway/gatewayform.h"
// Defined only when the gateway form's header is present; otherwise createGatewayForm returns
// null.
#define DOZ_HAVE_GATEWAY_FORM 1
#endif

DeviceForms::DeviceForms(QWidget *window, QObject *parent) : QObject(parent), m_window(window)
{
}

BaseDevice *DeviceForms::createGatewayForm(GatewayDesc *desc)
{
    // Object and XEL-08 nodes get no form here; createXelForm makes a XEL-08's form.
    if (!desc || desc->type == GatewayDesc::Object || desc->type == GatewayDesc::Xel)
        return nullptr;
#ifdef DOZ_HAVE_GATEWAY_FORM
    auto *form = new gatewayForm(desc);
    // The station's settings are applied only if setSettings has been called.
    if (m_settings)
        form->applySettings(m_settings);
    desc->form = form;
    // Only converters are switched into SFP mode; gateways keep the form's default mode.
    if (desc->type == GatewayDesc::Converter)
        form->setSfpMode();
    return form;
#else
    return nullptr;
#endif
}

void DeviceForms::createXelForm(GatewayDesc *desc)
{
    if (!desc)
        return;
    auto *form = new XelForm(desc);
    // Unlike createGatewayForm, this reads m_settings directly, so setSettings must come first.
    form->applySettings(m_settings);
    desc->form = form;
    // The form records the main window's position at creation; without a window it gets the
    // origin.
    form->ownWindowPos = m_window ? m_window->pos() : QPoint();
    connectDeviceForm(form);
    // With flagInterval set, the form polls at the common interval; otherwise it uses the XEL-08
    // interval.
    form->pollInterval = m_settings->flagInterval ? m_settings->commonInterval : m_settings->xelInterval;
}

void DeviceForms::connectDeviceForm(BaseDevice *form)
{
    if (!form)
        return;
    // Each form is wired once: a second call for the same form adds nothing.
    connect(form, &BaseDevice::msgToMain, this, &DeviceForms::msgToMain, Qt::UniqueConnection);
    connect(form, &BaseDevice::enableAlarm, this, &DeviceForms::enableAlarm, Qt::UniqueConnection);
    connect(form, &BaseDevice::stpAlarm, this, &DeviceForms::stpAlarm, Qt::UniqueConnection);
    connect(form, &BaseDevice::ntAlarm, this, &DeviceForms::ntAlarm, Qt::UniqueConnection);
    // Only XEL-08 forms have the three extra signals; every other form is wired with the four
    // shared ones only.
    auto *xel = qobject_cast<XelForm *>(form);
    if (!xel)
        return;
    connect(xel, &XelForm::signSaveXEL, this, &DeviceForms::signSaveXEL, Qt::UniqueConnection);
    connect(xel, &XelForm::sgnReReadXelForm, this, &DeviceForms::sgnReReadXelForm, Qt::UniqueConnection);
    connect(xel, &XelForm::signDNMatchXEL, this, &DeviceForms::signDNMatchXEL, Qt::UniqueConnection);
}
