#pragma once

class BaseDevice;
struct GatewayDesc;

// Makes the device forms of the tree's nodes and wires them to the station
// (DeviceForms, the window's part).
class DeviceFormMaker
{
public:
    virtual ~DeviceFormMaker() = default;

    // The form of a gateway or converter, not yet wired (none for other nodes
    // and where the build has no gateway form).
    virtual BaseDevice *createGatewayForm(GatewayDesc *desc) = 0;
    // The form of a XEL-08, wired.
    virtual void createXelForm(GatewayDesc *desc) = 0;
    // Wires a device form to the station; a second call adds nothing.
    virtual void connectDeviceForm(BaseDevice *form) = 0;
};
