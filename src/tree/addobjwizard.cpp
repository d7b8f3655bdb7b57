#include "tree/addobjwizard.h"

#include "core/gatewaydesc.h"
#include "tree/wizardpages.h"
#include "ui_addobjwizard.h"

AddObjWizard::AddObjWizard(QWidget *parent) : QWizard(parent), ui(new Ui::AddObjWizard)
{
    ui->setupUi(this);
    ui->radioButton->setChecked(true);
    ui->radioButton_3->setChecked(true);

    ui->wizardPage1->radioButton = ui->radioButton;
    ui->wizardPage1->radioButton_SFP = ui->radioButton_SFP;
    ui->wizardPage1->radioButton_2 = ui->radioButton_2;
    ui->wizardPage1->deviceKind = &ui->wizardPage2->deviceKind;
    ui->wizardPage1->addMode = &addMode;

    ui->wizardPage->radioButton_3 = ui->radioButton_3;
    ui->wizardPage->radioButton_4 = ui->radioButton_4;
    ui->wizardPage->radioButton_5 = ui->radioButton_5;
    ui->wizardPage->addMode = &addMode;
    ui->wizardPage->xelMethod = &ui->wizardPage2->xelMethod;

    ui->wizardPage2->selectedNode = &selectedNode;
    ui->wizardPage2->place = &place;

    // Without a default button the wizard gives the focus to Next or Finish once
    // a page is set up; the final page's entry field takes it back, so that the
    // address typed on arrival lands in it.
    connect(this, &QWizard::currentIdChanged, ui->wizardPage2, [this](int id) {
        if (page(id) == ui->wizardPage2)
            ui->wizardPage2->focusEntry();
    });
}

AddObjWizard::~AddObjWizard()
{
    delete ui;
}

void AddObjWizard::setContext(const WizardContext &context)
{
    ui->wizardPage2->context = context;
}

void AddObjWizard::forgetNode(GatewayDesc *node)
{
    NodeChain::forgetInPlace(place, node);
    ui->wizardPage2->dropNode(node);
}

pageWizard1 *AddObjWizard::finalPage() const
{
    return ui->wizardPage2;
}
