#pragma once

#include <QWizard>

#include "tree/nodechain.h"

struct GatewayDesc;
struct WizardContext;
class pageWizard1;
namespace Ui {
class AddObjWizard;
}

// The add-device wizard: kind, XEL-08 entry method, and a final page that hands
// one new device record on (returnDev, taken by the tree's addObjectSlot).
class AddObjWizard : public QWizard
{
    Q_OBJECT
public:
    explicit AddObjWizard(QWidget *parent = nullptr);
    ~AddObjWizard() override;

    // The station's lookups the final page works with.
    void setContext(const WizardContext &context);
    // The node is about to be freed: the wizard forgets every reference to it.
    void forgetNode(GatewayDesc *node);
    pageWizard1 *finalPage() const;

    int addMode = 0; // a pageWizard1::AddMode
    GatewayDesc *selectedNode = nullptr;
    // Where the new device goes: taken from the selection when the wizard opens.
    NodeChain::Place place;
    Ui::AddObjWizard *ui = nullptr;
};
