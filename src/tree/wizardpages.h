#pragma once

#include <QHostAddress>
#include <QIcon>
#include <QList>
#include <QString>
#include <QWizardPage>

#include <functional>

#include "tree/nodechain.h"

struct CandidateItem;
struct GatewayDesc;
class NodeRegistry;
class SettingDialog;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;
class SnmpClient;
class XelNameProbe;
class addEditGat;

// What the add-device wizard asks of the station: the nodes placed so far (for
// addresses in use), free names and the candidates of a copy, and the settings
// (font size). Filled by the tree's owner.
struct WizardContext
{
    const NodeRegistry *nodes = nullptr;
    std::function<QString(const QString &prefix)> uniquePointName;
    std::function<void(QList<CandidateItem *> &list)> listCandidates;
    const SettingDialog *settingDialog = nullptr;
    // Asks a XEL-08 to connect to for its name before it is added.
    SnmpClient *snmpClient = nullptr;
};

// First page of the add-device wizard: the kind of device.
class pageWizard : public QWizardPage
{
public:
    explicit pageWizard(QWidget *parent = nullptr);

    void initializePage() override;
    bool validatePage() override;
    int nextId() const override;

    QRadioButton *radioButton = nullptr;
    QRadioButton *radioButton_SFP = nullptr;
    QRadioButton *radioButton_2 = nullptr;
    int *deviceKind = nullptr;
    int *addMode = nullptr;
    int nextPage = 0;
};

// Second page (XEL-08 only): how the parameters are entered.
class pageWizard01 : public QWizardPage
{
public:
    explicit pageWizard01(QWidget *parent = nullptr);

    bool validatePage() override;

    QRadioButton *radioButton_3 = nullptr;
    QRadioButton *radioButton_4 = nullptr;
    QRadioButton *radioButton_5 = nullptr;
    int *addMode = nullptr;
    int *xelMethod = nullptr;
};

// The final page: builds its widgets for the choices made, checks the entries and
// hands the new device record to the main window.
class pageWizard1 : public QWizardPage
{
    Q_OBJECT
public:
    explicit pageWizard1(QWidget *parent = nullptr);
    ~pageWizard1() override;

    void initializePage() override;
    void cleanupPage() override;
    bool validatePage() override;
    int nextId() const override;
    // Not while the controller to connect to is asked for its name.
    bool isComplete() const override;

    // The choices of the first two pages, kept here: the kind of device, and
    // how a XEL-08's parameters are entered.
    enum DeviceKind { GatewayKind = 0, ConverterKind = 1, XelKind = 2 };
    enum XelMethod { EnterParameters = 0, CopyDevice = 1, ConnectDevice = 2 };
    // What the tree does with the record handed on (AddObjWizard::addMode):
    // places a gateway or converter; opens a XEL-08 form to fill in, or a copy
    // of a device's settings; places a XEL-08 that is there already. The
    // XEL-08 modes follow the order of the methods.
    enum AddMode { NoAddMode = 0, AddGateway = 1, AddXelEntered = 2, AddXelCopy = 3, AddXelConnect = 4 };

    // A node is going away: its candidate entry and item go, and so does the pick.
    void dropNode(GatewayDesc *node);
    // Gives the focus to the page's address field, where there is one.
    void focusEntry();

    addEditGat *widget = nullptr;
    WizardContext context;
    int xelMethod = EnterParameters;
    int deviceKind = GatewayKind;
    QList<CandidateItem *> candidates;
    GatewayDesc **selectedNode = nullptr;
    // The wizard's place for the new device; Finish is refused once its object
    // is removed.
    const NodeChain::Place *place = nullptr;
    QTreeWidget *treeWidget = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *pictureLabel = nullptr;
    QLabel *groupBox_3 = nullptr;
    QLineEdit *lineEdit = nullptr;
    // Below the address while the controller is asked for its name.
    QLabel *probeLabel = nullptr;
    QIcon folderIcon;
    QIcon deviceIcon;
    // The unit of the settings' answer time (tests shorten it).
    int answerUnitMs = 1000;
    // The controller to connect to is being asked for its name.
    bool probing() const { return m_probing; }

signals:
    void returnDev(GatewayDesc *desc);

public slots:
    void clickTree(QTreeWidgetItem *p_item);

private:
    void fillCandidateTree();
    CandidateItem *candidateOf(const GatewayDesc *node) const;
    void addAncestorItem(CandidateItem *entry);
    void sortObjectsFirst(QTreeWidgetItem *item);
    GatewayDesc *nodeOfItem(QTreeWidgetItem *item) const;
    int fontPointSize() const;
    // "Connect to configured device": Finish first asks the address for the
    // controller's name; the record is handed on once it has answered.
    void startProbe(const QHostAddress &address);
    void probeAnswered(const QString &name);
    void probeFailed();
    void setProbing(bool on);

    // The record has been handed over: Finish, reachable again while the wizard
    // waits hidden for the next one, hands nothing over again.
    bool m_returned = false;
    XelNameProbe *m_probe = nullptr;
    bool m_probing = false;
    // The address whose controller answered, and the name it reported.
    QHostAddress m_answeredAt;
    QString m_answeredName;
};
