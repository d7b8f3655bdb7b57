#pragma once

#include <QtGlobal>

struct GatewayDesc;

// The database rows of the tree's nodes as the tree changes them: a node
// placed, renamed, moved or removed, and a XEL-08 made as a copy of a stored
// one. The store (StoreController) keeps them.
class NodeRows
{
public:
    virtual ~NodeRows() = default;

    virtual void insertGatewayInDatabase(GatewayDesc *desc) = 0;
    virtual void updateDatabaseRename(GatewayDesc *desc) = 0;
    virtual void updateDatabaseConfig(GatewayDesc *desc) = 0;
    virtual void removeGatewayInDatabase(GatewayDesc *desc) = 0;
    // The stored settings of the XEL-08 node `id` into the form of `desc`.
    virtual void readXELDatabase(GatewayDesc *desc, uint id) = 0;
};
