#pragma once

struct GatewayDesc;

// How the object tree shows a device: the icon and the colour of its row, the
// condition marks in its columns, its alarm count with the marks of the objects
// above it, and the row the commands act on. The tree (TreeController) is the
// one owner of each row's look; the alarm centre changes it through here.
class DeviceMarks
{
public:
    // The icon of a device's row.
    enum DeviceIcon { NormalIcon, AlarmIcon, LostIcon, StoppedIcon };
    // The colour of a device's row: in alarm, communicating, communication stopped.
    enum RowColour { AlarmRow, PlainRow, StoppedRow };

    virtual ~DeviceMarks() = default;

    // Sets a device's count of raised conditions and moves its ancestors' counts
    // and marks by the same difference.
    virtual void setDeviceAlarmCount(GatewayDesc *node, int count) = 0;
    // The condition marks of a device's row (loops, humidity, temperature,
    // battery, the 220 V inputs) as its form's alarm word has them.
    virtual void iconToTree(GatewayDesc *node) = 0;
    // Clears every condition mark of the row.
    virtual void clearConditionIcons(GatewayDesc *node) = 0;
    virtual void setDeviceIcon(GatewayDesc *node, DeviceIcon icon) = 0;
    virtual void paintRow(GatewayDesc *node, RowColour colour) = 0;

    // Holds the layout and painting of the tree's view until releaseView; false
    // when there is no view to hold.
    virtual bool holdView() = 0;
    virtual void releaseView() = 0;

    // The node's row becomes the row the commands act on (not the selection)
    // when it is shown in a view; false when it is not. "Delete" follows the row.
    virtual bool setCurrentRow(GatewayDesc *node) = 0;
    // The node's row is selected in the tree's view and becomes the commands'
    // row; a row shown elsewhere, or nowhere, is left alone.
    virtual void selectRow(GatewayDesc *node) = 0;
    // The view's current row becomes the commands' row: its node, or null.
    virtual GatewayDesc *takeViewRow() = 0;
};
