#include "xel/acceptconfig.h"

#include <QDebug>
#include <QFontMetrics>

#include "core/gatewaydesc.h"
#include "forms/accessiblenames.h"
#include "forms/fittocontents.h"
#include "ui_acceptconfig.h"
#include "xel/xelform.h"

AcceptConfig::AcceptConfig(XelForm *xelForm, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AcceptConfig)
    , form(xelForm)
    , m_node(xelForm ? xelForm->desc() : nullptr)
{
    ui->setupUi(this);
    choicePending = false;
    const QString address = m_node && !m_node->ipaddr.isNull() ? m_node->ipaddr.toString() : QString();
    const QString sentence = tr("The settings in the <XEL Dozidez> software are different from those in the \n ");
    const QString device = QLatin1Char('"') + (form ? form->windowTitle() : QString()) + QStringLiteral("   IP=")
                           + address + QLatin1Char('"');
    // A device's path is never wider than the sentence above it: a long one is
    // shortened in its middle rather than widening the dialog.
    const QFontMetrics metrics(ui->label_2->font());
    ui->label_2->setText(sentence
                         + metrics.elidedText(device, Qt::ElideMiddle, metrics.horizontalAdvance(sentence.trimmed())));
    // The dialog keeps its designed size, or grows to what its texts need at
    // the font and language in use.
    FitToContents::install(this);
    // The two direction buttons show only their pictures: each is read as the
    // description beside it.
    AccessibleNames::name(ui->acceptConfigPushButtonDown_2, {ui->label_5->text()});
    AccessibleNames::name(ui->acceptConfigPushButtonUp_2, {ui->label_6->text()});
    connect(ui->pushButton_Refuse, &QPushButton::clicked, this, &AcceptConfig::finishButton2);
}

AcceptConfig::~AcceptConfig()
{
    qDebug() << "~AcceptConfig";
    delete ui;
}

// Take the device's settings into the station.
void AcceptConfig::on_acceptConfigPushButtonUp_2_pressed()
{
    if (m_done)
        return;
    m_done = true;
    choicePending = false;
    if (form)
        form->downloadXelSettings();
    emit signConfrmDlg();
}

// Write the station's settings to the device, once it has shown a known model.
void AcceptConfig::on_acceptConfigPushButtonDown_2_pressed()
{
    if (m_done)
        return;
    m_done = true;
    if (form)
        form->checkXelModel(2);
    emit signConfrmDlg();
}

void AcceptConfig::finishButton2()
{
    choicePending = false;
    close();
}

void AcceptConfig::reject()
{
    QDialog::reject();
    if (m_done)
        return;
    // Dismissed: the device's poll goes on, and the main window moves on to the
    // next waiting node.
    m_done = true;
    choicePending = false;
    if (form)
        form->putOffSync();
    emit signConfrmDlg();
}
