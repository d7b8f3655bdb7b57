/*
 * Walks a node's parent links: upwardLength counts the chain with a circle check, and nodePath
 * bounds its climb by that count while joining names.
 */
#include "core/gatewaydesc.h"

int upwardLength(const GatewayDesc *node)
{
    if (!node)
        return 0;
    // Two walkers, one twice as fast: they meet only on a circle.
    const GatewayDesc *slow = node;
    const GatewayDesc *fast = node;
    bool circle = false;
    // The fast walker moves two parents per step; a null parent ends the chain, meeting slow
    // proves a circle.
    while (fast && fast->parent) {
        slow = slow->parent;
        fast = fast->parent->parent;
        if (slow == fast) {
            circle = true;
            break;
        }
    }
    int length = 0;
    if (!circle) {
        for (const GatewayDesc *up = node; up; up = up->parent)
            ++length;
        return length;
    }
    // The nodes before the circle, then the circle once.
    slow = node;
    // Both restarted one step at a time meet at the circle's entry. A→B→C→B counts A, B, C: 3.
    while (slow != fast) {
        slow = slow->parent;
        fast = fast->parent;
        ++length;
    }
    ++length;
    for (const GatewayDesc *up = slow->parent; up != slow; up = up->parent)
        ++length;
    return length;
}

QString nodePath(const GatewayDesc *node)
{
    if (!node)
        return QString();
    QString path = node->name;
    int ancestors = upwardLength(node) - 1;
    // up->parent stops below the root: Root→Site→Dev reads "Site\Dev"; a parentless node gives its
    // name alone.
    for (const GatewayDesc *up = node->parent; up && up->parent && ancestors > 0; up = up->parent, --ancestors)
        path = up->name + QLatin1Char('\\') + path;
    return path;
}
