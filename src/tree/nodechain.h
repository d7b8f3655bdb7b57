#pragma once

#include <QList>
#include <QSet>
#include <QString>

struct GatewayDesc;

// The parent / first-child / next-sibling chain of the object tree and the alarm
// counts carried up to the ancestor objects, without any widget: the main window
// mirrors every change here on the tree items.
namespace NodeChain {

// Children of an object in chain order.
QList<GatewayDesc *> children(const GatewayDesc *parent);
GatewayDesc *lastChild(const GatewayDesc *parent);
GatewayDesc *previousSibling(const GatewayDesc *node);
// Whether the node hangs in its parent's chain (a parent set by a record's
// creator alone does not link it).
bool isLinked(const GatewayDesc *node);
// Whether `node` is `ancestor` or lies below it.
bool isWithin(const GatewayDesc *node, const GatewayDesc *ancestor);
// Every node below `node` (not the node itself), depth first in chain order.
QList<GatewayDesc *> descendants(const GatewayDesc *node);

// Links `node` into `parent`'s chain right after `previous` (as first child when
// `previous` is null) and makes `parent` its parent. Refused (false, nothing
// changed) for a node that is linked already (isLinked), a parent that is the node or lies
// below it, and a `previous` that is the node or no child of `parent`: a node is
// never its own ancestor or sibling.
bool linkAfter(GatewayDesc *node, GatewayDesc *parent, GatewayDesc *previous);
// Takes the node out of its parent's chain; its own links are cleared.
void unlink(GatewayDesc *node);

// Where a new device goes when `selected` is the selected node: after the selected
// device, or as the last child of the selected object. Returns the parent and sets
// `previous` (null: first child).
GatewayDesc *devicePlace(GatewayDesc *selected, GatewayDesc **previous);
// Where a new object goes: under the selected object (or the selected device's
// parent), after the last object of the leading run of object children.
GatewayDesc *objectPlace(GatewayDesc *selected, GatewayDesc **previous);

// Where a new device goes, taken when the operator asks for it and kept while a
// window asks the rest: the object and the device it follows (null: after the
// object's last child). Rows an alarm selects meanwhile do not move it.
struct Place
{
    GatewayDesc *object = nullptr;
    GatewayDesc *after = nullptr;
    bool objectRemoved = false;
    QString removedName; // the object's name, once it is removed
};
// The place for a device when `selected` is the selected node (an object or a
// device, as devicePlace).
Place placeFor(GatewayDesc *selected);
// A node is about to be freed: a place after it becomes the end of its object;
// a place in it is marked removed.
void forgetInPlace(Place &place, const GatewayDesc *node);
// The node to place after (`after` while it still is a child of the object) or
// the object itself; null when the object was removed or there never was one.
GatewayDesc *placeAnchor(const Place &place);

// The folder icon an alarm walk leaves on one ancestor.
enum class FolderIcon { Unchanged, Normal, Alarm };
struct Mark
{
    GatewayDesc *node = nullptr;
    FolderIcon icon = FolderIcon::Unchanged;
};

// The four walks from `start` up to (not including) the root, the node without
// parent. Each returns the visited nodes with the icon they must show now.
QList<Mark> alarmUp(GatewayDesc *start);
QList<Mark> notAlarmUp(GatewayDesc *start);
QList<Mark> addAlarmsUp(GatewayDesc *start, int count);
QList<Mark> removeAlarmsUp(GatewayDesc *start, int count);

// The first of prefix1 .. prefix100 that is not in `taken`; a null text when all
// are taken.
QString uniqueName(const QString &prefix, const QSet<QString> &taken);

} // namespace NodeChain
