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
// Whether `node` is `ancestor` or lies below it.
bool isWithin(const GatewayDesc *node, const GatewayDesc *ancestor);
// Every node below `node` (not the node itself), depth first in chain order.
QList<GatewayDesc *> descendants(const GatewayDesc *node);

// Links `node` into `parent`'s chain right after `previous` (as first child when
// `previous` is null) and makes `parent` its parent.
void linkAfter(GatewayDesc *node, GatewayDesc *parent, GatewayDesc *previous);
// Takes the node out of its parent's chain; its own links are cleared.
void unlink(GatewayDesc *node);

// Where a new device goes when `selected` is the selected node: after the selected
// device, or as the last child of the selected object. Returns the parent and sets
// `previous` (null: first child).
GatewayDesc *devicePlace(GatewayDesc *selected, GatewayDesc **previous);
// Where a new object goes: under the selected object (or the selected device's
// parent), after the last object of the leading run of object children.
GatewayDesc *objectPlace(GatewayDesc *selected, GatewayDesc **previous);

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
