#include "tree/gatewaydesc.h"

// Joins a node's name with its ancestors' names by backslashes; the parentless root is left out.
QString nodePath(const GatewayDesc *node)
{
    if (!node)
        return QString();
    QString path = node->name;
    for (const GatewayDesc *up = node->parent; up && up->parent; up = up->parent)
        path = up->name + QLatin1Char('\\') + path;
    return path;
}
