/*
 * Keeps the object tree as intrusive parent, firstChild and nextSibling links on GatewayDesc
 * records, and carries alarm counts up the parent chain. Lookups scan the sibling chain one link
 * at a time. linkAfter and unlink write the links, and linkAfter refuses any placement that would
 * make a cycle. The place helpers choose a parent and a predecessor for a new node. The alarm
 * walks change alarmCount on each ancestor below the root and return marks that the caller draws.
 */
#include "tree/nodechain.h"

#include "core/gatewaydesc.h"

namespace NodeChain {

QList<GatewayDesc *> children(const GatewayDesc *parent)
{
    QList<GatewayDesc *> list;
    for (GatewayDesc *child = parent ? parent->firstChild : nullptr; child; child = child->nextSibling)
        list.append(child);
    return list;
}

GatewayDesc *lastChild(const GatewayDesc *parent)
{
    GatewayDesc *child = parent ? parent->firstChild : nullptr;
    // This walks the whole sibling chain, so its cost grows with the number of children.
    while (child && child->nextSibling)
        child = child->nextSibling;
    return child;
}

GatewayDesc *previousSibling(const GatewayDesc *node)
{
    // The search scans the parent's chain from its first child; the first child has no previous
    // sibling.
    if (!node || !node->parent)
        return nullptr;
    GatewayDesc *child = node->parent->firstChild;
    if (child == node)
        return nullptr;
    // The result is null also when the node is not in its parent's chain at all.
    while (child && child->nextSibling != node)
        child = child->nextSibling;
    return child;
}

bool isLinked(const GatewayDesc *node)
{
    return node && node->parent && (node->parent->firstChild == node || previousSibling(node));
}

bool isWithin(const GatewayDesc *node, const GatewayDesc *ancestor)
{
    // The walk is capped at upwardLength(node) steps, and a node counts as within itself.
    int steps = upwardLength(node);
    for (const GatewayDesc *up = node; up && steps > 0; up = up->parent, --steps)
        if (up == ancestor)
            return true;
    return false;
}

static void collect(const GatewayDesc *node, QList<GatewayDesc *> &list)
{
    // Preorder: each child comes before its own subtree, then its next sibling.
    for (GatewayDesc *child = node->firstChild; child; child = child->nextSibling) {
        list.append(child);
        collect(child, list);
    }
}

QList<GatewayDesc *> descendants(const GatewayDesc *node)
{
    QList<GatewayDesc *> list;
    if (node)
        collect(node, list);
    return list;
}

bool linkAfter(GatewayDesc *node, GatewayDesc *parent, GatewayDesc *previous)
{
    // Every check runs before any write, so a refused call changes nothing. For example, moving
    // object A under its own child C is refused because isWithin(C, A) holds.
    if (!node || !parent || isLinked(node) || isWithin(parent, node) || previous == node
        || (previous && previous->parent != parent))
        return false;
    node->parent = parent;
    if (previous) {
        // Splice: node takes over previous's successor, then previous points to node.
        node->nextSibling = previous->nextSibling;
        previous->nextSibling = node;
    } else {
        node->nextSibling = parent->firstChild;
        parent->firstChild = node;
    }
    return true;
}

void unlink(GatewayDesc *node)
{
    // A node that is missing from its parent's chain only loses its own links, and the chain stays
    // as it was.
    GatewayDesc *parent = node->parent;
    if (parent) {
        if (parent->firstChild == node) {
            parent->firstChild = node->nextSibling;
        } else if (GatewayDesc *before = previousSibling(node)) {
            before->nextSibling = node->nextSibling;
        }
    }
    node->parent = nullptr;
    node->nextSibling = nullptr;
}

GatewayDesc *devicePlace(GatewayDesc *selected, GatewayDesc **previous)
{
    *previous = nullptr;
    if (!selected)
        return nullptr;
    // A selected device gives its parent, and the new node follows it.
    if (selected->type != GatewayDesc::Object) {
        *previous = selected;
        return selected->parent;
    }
    *previous = lastChild(selected);
    return selected;
}

GatewayDesc *objectPlace(GatewayDesc *selected, GatewayDesc **previous)
{
    *previous = nullptr;
    GatewayDesc *parent = selected;
    // A selected device stands for its parent object.
    if (parent && parent->type != GatewayDesc::Object)
        parent = parent->parent;
    if (!parent)
        return nullptr;
    GatewayDesc *child = parent->firstChild;
    if (!child || child->type != GatewayDesc::Object)
        return parent;
    // The scan stops at the first child that is not an object. Children [O1, O2, D1] give previous
    // O2, so the new object lands between O2 and D1.
    while (child->nextSibling && child->nextSibling->type == GatewayDesc::Object)
        child = child->nextSibling;
    *previous = child;
    return parent;
}

Place placeFor(GatewayDesc *selected)
{
    Place place;
    if (!selected)
        return place;
    if (selected->type == GatewayDesc::Object) {
        place.object = selected;
    } else {
        place.object = selected->parent;
        place.after = selected;
    }
    return place;
}

void forgetInPlace(Place &place, const GatewayDesc *node)
{
    if (!node)
        return;
    if (place.after == node)
        place.after = nullptr;
    // after is cleared too, so a removed object leaves no anchor; only its name is kept for the
    // question asked later.
    if (place.object == node) {
        place.removedName = node->name;
        place.object = nullptr;
        place.after = nullptr;
        place.objectRemoved = true;
    }
}

GatewayDesc *placeAnchor(const Place &place)
{
    if (!place.object)
        return nullptr;
    // after is used only while it is still a child of the object. A device that has moved
    // elsewhere falls back to the object, and the new node becomes its last child.
    if (place.after && place.after->parent == place.object)
        return place.after;
    return place.object;
}

// The walks stop at the root, which is the one placed node without parent.
template <typename Step>
static QList<Mark> walkUp(GatewayDesc *start, Step step)
{
    QList<Mark> marks;
    int steps = upwardLength(start);
    // Each node that has a parent is visited once, from start upward. The step changes that node's
    // count and picks its icon in one go.
    for (GatewayDesc *node = start; node && node->parent && steps > 0; node = node->parent, --steps)
        marks.append(Mark{node, step(node)});
    return marks;
}

QList<Mark> alarmUp(GatewayDesc *start)
{
    return walkUp(start, [](GatewayDesc *node) {
        ++node->alarmCount;
        return FolderIcon::Alarm;
    });
}

QList<Mark> notAlarmUp(GatewayDesc *start)
{
    return walkUp(start, [](GatewayDesc *node) {
        // Only a drop from 1 to 0 restores the plain folder. With start at 1 and its parent at 3,
        // the start becomes 0 (Normal) and the parent becomes 2 (Unchanged).
        if (node->alarmCount == 1) {
            node->alarmCount = 0;
            return FolderIcon::Normal;
        }
        if (node->alarmCount > 1)
            --node->alarmCount;
        else
            node->alarmCount = 0;
        return FolderIcon::Unchanged;
    });
}

QList<Mark> addAlarmsUp(GatewayDesc *start, int count)
{
    return walkUp(start, [count](GatewayDesc *node) {
        // Count 2 plus 3 gives 5 and Alarm. A negative count can lower the sum; the sum is clamped
        // at 0, and the icon then stays Unchanged.
        const int c = node->alarmCount + count;
        node->alarmCount = qMax(c, 0);
        return c > 0 ? FolderIcon::Alarm : FolderIcon::Unchanged;
    });
}

QList<Mark> removeAlarmsUp(GatewayDesc *start, int count)
{
    return walkUp(start, [count](GatewayDesc *node) {
        // 5 minus 2 leaves 3 and keeps the alarm folder. 2 minus 2 or more clamps to 0 and shows
        // the normal folder.
        const int c = node->alarmCount - count;
        if (c > 0) {
            node->alarmCount = c;
            return FolderIcon::Unchanged;
        }
        node->alarmCount = 0;
        return FolderIcon::Normal;
    });
}

QString uniqueName(const QString &prefix, const QSet<QString> &taken)
{
    // With "Point_1" and "Point_2" taken, "Point_3" is returned.
    for (int n = 1; n <= 100; ++n) {
        const QString candidate = prefix + QString::number(n);
        if (!taken.contains(candidate))
            return candidate;
    }
    return QString();
}

} // namespace NodeChain
