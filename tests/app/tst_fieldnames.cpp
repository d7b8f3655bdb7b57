// What a screen reader reads for the value fields and the buttons without a
// word of the main window, the device windows and every dialog, in English,
// Ukrainian and Russian: every field a name of its own, the row (and column)
// it stands in as the screen shows them, never only the title of its group;
// the windows' header tool buttons and the main window's side button by what
// they do, the XEL-08 services' "..." buttons by their row and the dialog they
// open, never by their "...".
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHash>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QToolButton>
#include <QWizard>

#include <functional>
#include <memory>

#include "app/mainwindow.h"
#include "core/eventtable.h"
#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "forms/calendarclean.h"
#include "forms/closedlists.h"
#include "forms/settingdialog.h"
#include "gateway/gatewayform.h"
#include "notify/notification.h"
#include "notify/notificationsettings.h"
#include "programcatalog.h"
#include "stationports_test.h"
#include "tree/addeditgat.h"
#include "tree/addobjwizard.h"
#include "tree/cl_addnode.h"
#include "tree/editgat.h"
#include "windowfixture.h"
#include "xel/acceptconfig.h"
#include "xel/dialog_paramethernet.h"
#include "xel/dialog_paramgprs.h"
#include "xel/dialog_paramsms.h"
#include "xel/dialog_paramsmtp.h"
#include "xel/dialog_paramsnmp.h"
#include "xel/dialog_telnet.h"
#include "xel/xelform.h"
#include "xel/xelform_ui.h"

namespace {

QString readName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

bool hasWord(const QString &text)
{
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            return true;
    return false;
}

// A field: a spin box or date, a line edit of its own, a text the operator
// types in, a check or radio box without a text beside it, or a button that
// shows no word ("...", "<", an icon alone). (A combo box is read by the item
// it shows, as the toolkit reads one on this platform, whatever its name; the
// toolkit's own parts, "qt_...", without a name of their own or a tab bar's
// scroll buttons, are its business.)
bool isField(const QWidget *w)
{
    if (w->objectName().startsWith(QLatin1String("qt_")) || w->objectName().isEmpty()
        || qobject_cast<const QTabBar *>(w->parentWidget()))
        return false;
    if (qobject_cast<const QAbstractSpinBox *>(w))
        return true;
    if (qobject_cast<const QLineEdit *>(w))
        return !qobject_cast<const QAbstractSpinBox *>(w->parentWidget())
               && !qobject_cast<const QComboBox *>(w->parentWidget());
    if (const auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly();
    if (const auto *text = qobject_cast<const QPlainTextEdit *>(w))
        return !text->isReadOnly();
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w))
        return static_cast<const QAbstractButton *>(w)->text().isEmpty();
    if (const auto *button = qobject_cast<const QAbstractButton *>(w))
        return !hasWord(button->text());
    return false;
}

// The caption a screen reader reads with a widget: its first labelled-by
// relation (the label whose buddy it is; the toolkit adds the titled group it
// stands in after it), as "(group) title" where that is all there is.
QString readCaption(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    const auto labels = iface ? iface->relations(QAccessible::Label)
                              : QList<QPair<QAccessibleInterface *, QAccessible::Relation>>();
    if (labels.isEmpty())
        return QString();
    QAccessibleInterface *label = labels.first().first;
    const QString name = label->text(QAccessible::Name);
    return label->role() == QAccessible::Grouping ? QStringLiteral("(group) ") + name : name;
}

// A combo box of the station's own (the toolkit's parts aside) that is not
// put away for good.
bool isComboBox(const QWidget *w)
{
    return qobject_cast<const QComboBox *>(w) && !w->objectName().startsWith(QLatin1String("qt_"))
           && !w->objectName().isEmpty() && !w->isHidden();
}

QString groupTitle(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (const auto *group = qobject_cast<const QGroupBox *>(p))
            return group->title();
    return QString();
}

// Every field under `roots`: read by a name, not its group's title alone, and
// no two by the same name; every combo box (which a screen reader reads by the
// item it shows) labelled by a caption of its own, no two by the same one.
// Faults are added to `faults`.
void checkFields(const QString &window, const QList<QWidget *> &roots, QStringList *faults)
{
    QHash<QString, QString> byName;
    QHash<QString, QString> byCaption;
    for (QWidget *root : roots) {
        QList<QWidget *> widgets = root->findChildren<QWidget *>();
        for (QWidget *w : std::as_const(widgets)) {
            if (isComboBox(w)) {
                const QString caption = readCaption(w);
                const QString where = window + QLatin1Char('/') + w->objectName();
                if (caption.isEmpty())
                    *faults << where + QStringLiteral(" has no caption");
                else if (caption.startsWith(QLatin1String("(group) ")) || !hasWord(caption))
                    *faults << where + QStringLiteral(" is captioned \"") + caption + QLatin1Char('"');
                else if (byCaption.contains(caption))
                    *faults << where + QStringLiteral(" is captioned \"") + caption + QStringLiteral("\", as ")
                                   + byCaption.value(caption);
                byCaption.insert(caption, w->objectName());
                continue;
            }
            if (!isField(w))
                continue;
            const QString name = readName(w);
            const QString where = window + QLatin1Char('/') + w->objectName();
            if (name.trimmed().isEmpty())
                *faults << where + QStringLiteral(" has no name");
            else if (!hasWord(name))
                *faults << where + QStringLiteral(" is read as \"") + name + QLatin1Char('"');
            else if (name == groupTitle(w))
                *faults << where + QStringLiteral(" is read as its group, \"") + name + QLatin1Char('"');
            else if (byName.contains(name))
                *faults << where + QStringLiteral(" is read as \"") + name + QStringLiteral("\", as ") + byName.value(name);
            byName.insert(name, w->objectName());
        }
    }
}

// Every item a screen reader is told shows (its state not invisible: the bus
// says "showing") below an item that does not show, under `root`: a page not
// on show, a closed list of a combo box. `path` names where it stands.
void checkNothingShowsUnderHidden(QAccessibleInterface *iface, const QString &path, bool hiddenAbove,
                                  QStringList *faults, int depth = 0)
{
    if (!iface || depth > 60)
        return;
    const bool hidden = iface->state().invisible;
    const QString here = path + QLatin1Char('/') + QString::number(int(iface->role()), 16) + QLatin1Char(':')
                         + iface->text(QAccessible::Name).left(40);
    if (hiddenAbove && !hidden) {
        *faults << here + QStringLiteral(" shows under an item that does not");
        return; // its own items would say the same
    }
    const int count = iface->childCount();
    for (int i = 0; i < count && i < 5000; ++i)
        checkNothingShowsUnderHidden(iface->child(i), here, hiddenAbove || hidden, faults, depth + 1);
}

QString translated(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

} // namespace

class TestFieldNames : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_folders.enter(); }

    // Each window in each language: no field read by nothing, by its group's
    // title alone or by another field's name; a few names pinned as they read
    // (`field` reads `name`), the others as the screen's texts compose them.
    void namedByTheirRows_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("name");
        const struct
        {
            const char *language;
            const char *title;
            const char *interval;
            const char *temperature;
            const char *energy;
            const char *service; // the SNMP service's "..." button
            const char *sidePanel; // the main window's "<" button
            const char *time;     // the history clean-up's time
            const char *upload;   // the synchronisation dialog's upload button
        } pinned[] = {
            {"", "English", "Polling interval, Digital VoIP Gateway", "Temperature, °C, Lower threshold",
             "Phase A, Energy P, kWh",
             "Support for SNMP queries and issuing traps, Addresses of recipients of SNMP Trap messages",
             "Hide the tab area", "Delete to, Time", "Download settings from the \"XEL Dozidez\" software to the device"},
            {"uk", "Ukrainian", "Інтервал опитування, Цифровий VoIP-шлюз", "Температура, °C, Нижній поріг",
             "Фаза A, Енергія P, кВт·год", "Підтримка запитів SNMP і видачі трапів, Адреси одержувачів повідомлень SNMP Trap",
             "Сховати область вкладок", "Видалити до, Час",
             "Записати налаштування програми \"XEL Dozidez\" у пристрій"},
            {"ru", "Russian", "Интервал опроса, Цифровой VoIP-шлюз", "Температура, °C, Нижний порог",
             "Фаза A, Энергия P, кВт·ч", "Поддержка запросов SNMP и выдачи трапов, Адреса получателей сообщений SNMP Trap",
             "Скрыть область вкладок", "Удалить до, Время",
             "Записать настройки программы \"XEL Dozidez\" в устройство"},
        };
        for (const auto &p : pinned) {
            const QString language = QString::fromLatin1(p.language);
            QTest::addRow("settings, %s", p.title) << language << "settings" << "spinBox_gat"
                                                   << QString::fromUtf8(p.interval);
            QTest::addRow("notification, %s", p.title) << language << "notification" << "" << "";
            QTest::addRow("XEL-08 threshold, %s", p.title) << language << "xel" << "spinBoxTempLwr"
                                                           << QString::fromUtf8(p.temperature);
            QTest::addRow("XEL-08 meter, %s", p.title) << language << "xel" << "lineEdit_EnergyP"
                                                       << QString::fromUtf8(p.energy);
            QTest::addRow("XEL-08 service, %s", p.title) << language << "xel" << "toolButtonSettingsProtocolsSNMP"
                                                         << QString::fromUtf8(p.service);
            QTest::addRow("gateway, %s", p.title) << language << "gateway" << "" << "";
            QTest::addRow("main window, %s", p.title) << language << "main" << "MINMAX"
                                                      << QString::fromUtf8(p.sidePanel);
            QTest::addRow("clean-up date, %s", p.title) << language << "calendar" << "timeEdit"
                                                        << QString::fromUtf8(p.time);
            QTest::addRow("synchronisation, %s", p.title) << language << "sync" << "acceptConfigPushButtonDown_2"
                                                          << QString::fromUtf8(p.upload);
            for (const char *dialog : {"object", "device", "device edit", "wizard", "wizard, connect", "ethernet", "gprs",
                                       "sms", "smtp", "snmp", "telnet"})
                QTest::addRow("%s, %s", dialog, p.title) << language << dialog << "" << "";
        }
    }

    void namedByTheirRows()
    {
        QFETCH(QString, language);
        QFETCH(QString, window);
        QFETCH(QString, field);
        QFETCH(QString, name);
        const ProgramCatalog catalog(language);
        QVERIFY(catalog.loaded(language));
        const QString comma = QStringLiteral(", ");
        QStringList faults;
        QWidget *top = nullptr;
        // What else each window's fields read, composed of the screen's texts,
        // and the captions its combo boxes (and values) are read with.
        QList<QPair<const char *, QString>> reads;
        QList<QPair<const char *, QString>> captions;

        SettingDialog settings;
        NotificationSettings notifySettings;
        std::unique_ptr<Notification> notification;
        XelDesc record;
        GatewayDesc xelRecordNode = xelNode(QStringLiteral("XEL_1"), &record);
        std::unique_ptr<XelForm> xel;
        GatewayDesc gatewayNode;
        std::unique_ptr<gatewayForm> gateway;
        std::unique_ptr<MainWindow> main;
        std::unique_ptr<QWidget> dialog;
        // A dialog's field by the label of its row, as the dialog translates it.
        const auto row = [](const char *context, const char *label) {
            return translated(context, label).simplified().remove(QRegularExpression(QStringLiteral(":$")));
        };
        if (window == QLatin1String("settings")) {
            top = &settings;
            checkFields(window, {top}, &faults);
            const QString polling = translated("SettingDialog", "Polling interval") + comma;
            reads = {{"spinBox_xel", polling + QStringLiteral("XEL-08")},
                     {"spinBox_common", polling + translated("SettingDialog", "  For all types of devices").trimmed()},
                     {"spinBox_TimeOut", polling + translated("SettingDialog", "Time-out")},
                     {"textEdit", row("SettingDialog", "Description:")}};
            captions = {{"comboBox_2", translated("SettingDialog", "Current language:")},
                        {"comboBox_cleanHistory", translated("SettingDialog", "Scheduler") + comma
                                                      + translated("SettingDialog", "Automatically cleaning history")}};
        } else if (window == QLatin1String("notification")) {
            notification = std::make_unique<Notification>(notifySettings);
            QSignalSpy searched(notification.get(), &Notification::searchFinished);
            for (int i = 0; i < 100 && searched.isEmpty(); ++i)
                searched.wait(50);
            top = notification.get();
            checkFields(window, {top}, &faults);
            // A phone's boxes by the phone and the choice; an event group's by
            // the kind of device, the group and the channel.
            const QString phone2 = translated("Notification", "Phone number 2") + comma;
            reads = {{"checkBox_2", phone2 + translated("Notification", "SMS")},
                     {"checkBox_4", phone2 + translated("Notification", "Call")},
                     {"checkBoxSettingsEmailDC", translated("Notification", "VoIP Gateway") + comma
                                                     + translated("Notification", "D channel error") + comma
                                                     + translated("Notification", "Email")},
                     {"checkBoxSMS220_2", QStringLiteral("XEL-08, ") + translated("Notification", "Input 220V #2") + comma
                                              + translated("Notification", "SMS")}};
            captions = {{"lineEdit_COM1", translated("Notification", "Select modem:")}};
        } else if (window == QLatin1String("xel")) {
            xel = std::make_unique<XelForm>(&xelRecordNode);
            xel->ensureWidgets();
            Ui::XelForm *ui = xel->ui();
            top = xel.get();
            // Every page, those a controller's answers add (CTS, meter) too.
            checkFields(window, {ui->tab, ui->tab_2, ui->Tab2, ui->tab_3, ui->tab_EM}, &faults);
            reads = {{"lineEditHumCrr", translated("XelForm", "Humidity, %") + comma
                                            + translated("XelForm", "Current \nvalue:").simplified().chopped(1)},
                     {"lineEdit_PowerFactor", translated("XelForm", "Phase A") + comma
                                                  + translated("XelForm", "Power factor:").chopped(1)},
                     {"lineEditSt2", EventTable::loopLabel(1) + comma + translated("XelForm", "State:").chopped(1)},
                     // The header's tool buttons by their tool tips.
                     {"toolButton_confirm", translated("XelForm", "Take control")},
                     {"toolButton_openWeb", translated("XelForm", "Device Web interface")}};
            // The loop types and the inputs' controls by their row and column
            // (none of them shows a caption of its own), the mode by its caption.
            captions = {{"comboBox_Tp1", EventTable::loopLabel(0) + comma + translated("XelForm", "Type:").chopped(1)},
                        {"comboBox_Tp4", EventTable::loopLabel(3) + comma + translated("XelForm", "Type:").chopped(1)},
                        {"comboBox220V2Cnt", EventTable::inputLabel(1) + comma + translated("XelForm", "Control:").chopped(1)},
                        {"comboBoxSelect", translated("XelForm", "Auxiliary power output operating mode")}};
        } else if (window == QLatin1String("gateway")) {
            gatewayNode.type = GatewayDesc::Gateway;
            gatewayNode.name = QStringLiteral("Gateway_1");
            gateway = std::make_unique<gatewayForm>(&gatewayNode);
            gateway->buildWidgets();
            top = gateway.get();
            reads = {{"toolButton_confirm", translated("gatewayForm", "Confirm all notification events")},
                     {"toolButton_WEB", translated("gatewayForm", "WEB interface")}};
            // Each value of the Device Parameters page by its title, whatever
            // order the page reads its cells in.
            captions = {{"label50_d", translated("gatewayForm", "Success calls:")},
                        {"label52_d", translated("gatewayForm", "Fail calls:")},
                        {"labelUpTime_d", translated("gatewayForm", "Up Time:")},
                        {"label519_d", translated("gatewayForm", "LAN 1:")},
                        {"label_5", translated("gatewayForm", "S/N:")}};
            for (QLabel *value : gateway->findChildren<QLabel *>(QRegularExpression(QStringLiteral("^label5\\d+_d$")))) {
                auto *title = gateway->findChild<QLabel *>(value->objectName().chopped(2) + QStringLiteral("_t"));
                if (!title || readCaption(value) != title->text())
                    faults << QStringLiteral("%1 is captioned \"%2\"").arg(value->objectName(), readCaption(value));
            }
        } else if (window == QLatin1String("main")) {
            // The frame with its tab area: the history's filters, the side button.
            main = std::make_unique<MainWindow>(nullptr, freePorts());
            top = main.get();
            checkFields(window, {top}, &faults);
            reads = {{"dateTimeEdit", row("devTab", "Date from:")}};
            captions = {{"comboBox_dev", translated("devTab", "Device:")}, {"eventFilterAll", translated("devTab", "Event:")}};
            // The side button once pressed: the tab area hidden, it shows it.
            auto *side = top->findChild<QAbstractButton *>(QStringLiteral("MINMAX"));
            QVERIFY(side);
            side->click();
            if (readName(side) != translated("MainWindow", "Show the tab area"))
                faults << QStringLiteral("MINMAX pressed reads \"%1\"").arg(readName(side));
            side->click();
        } else {
            // The dialogs, each by itself; the wizard on every page.
            const QString object = QTextDocumentFragment::fromHtml(
                translated("Dialog", "<html><head/><body><p>Object name</p></body></html>")).toPlainText();
            if (window == QLatin1String("calendar")) {
                dialog = std::make_unique<CalendarClean>();
            } else if (window == QLatin1String("sync")) {
                dialog = std::make_unique<AcceptConfig>(nullptr);
                reads = {{"acceptConfigPushButtonUp_2", row("AcceptConfig", "Download settings from the device to the \n software \"XEL Dozidez\"")}};
            } else if (window == QLatin1String("object")) {
                dialog = std::make_unique<cl_addNode>(QStringLiteral("Object_1"));
                reads = {{"lineEdit", object}};
            } else if (window == QLatin1String("device")) {
                dialog = std::make_unique<addEditGat>(QStringLiteral("Device_1"));
                reads = {{"lineEditName", row("addEditGat", "Name")}, {"lineEditIpAddr", row("addEditGat", "IP address")}};
            } else if (window == QLatin1String("device edit")) {
                dialog = std::make_unique<editGat>(&xelRecordNode);
                reads = {{"lineEditDescrpt", row("addEditGat", "Description")}};
            } else if (window == QLatin1String("wizard")) {
                dialog = std::make_unique<AddObjWizard>();
                reads = {{"lineEditName", row("addEditGat", "Name")}};
            } else if (window == QLatin1String("wizard, connect")) {
                // A XEL-08 connected to by its address: the last page's field.
                auto *wizard = new AddObjWizard;
                dialog.reset(wizard);
                wizard->show();
                wizard->findChild<QRadioButton *>(QStringLiteral("radioButton_2"))->setChecked(true);
                wizard->next();
                wizard->findChild<QRadioButton *>(QStringLiteral("radioButton_5"))->setChecked(true);
                wizard->next();
                QVERIFY(wizard->currentPage()->isFinalPage());
                reads = {{"lineEditAddress", row("pageWizard1", "IP address")}};
            } else if (window == QLatin1String("ethernet")) {
                dialog = std::make_unique<Dialog_ParamEthernet>(&xelRecordNode);
                reads = {{"lineEditSettingsRegMonEthServerPort", row("Dialog_ParamEthernet", "Server port:")}};
            } else if (window == QLatin1String("gprs")) {
                dialog = std::make_unique<Dialog_ParamGPRS>(&record);
                reads = {{"checkBoxParamSettingsGPRSLevelMeasure", row("Dialog_ParamGPRS", "Signal level measurement mode:")},
                         {"lineEditParamGPRSAddress", row("Dialog_ParamGPRS", "Dozidez server address:")}};
            } else if (window == QLatin1String("sms")) {
                dialog = std::make_unique<Dialog_ParamSMS>(&record);
                reads = {{"checkBoxSettingsSMSStub3", EventTable::loopLabel(2)},
                         {"checkBoxSettingsSMSAc220b", EventTable::inputLabel(1)},
                         {"lineEditSettingsSMSnotifyPhoneNumber_2", row("Dialog_ParamSMS", "Phone number 2")}};
            } else if (window == QLatin1String("smtp")) {
                dialog = std::make_unique<Dialog_ParamSMTP>(&record);
                reads = {{"lineEditSettingsSMTPServer", row("Dialog_ParamSMTP", "SMTP server address:")}};
            } else if (window == QLatin1String("snmp")) {
                dialog = std::make_unique<Dialog_ParamSNMP>(&record);
                reads = {{"lineEditParamSNMP_IP4", row("Dialog_ParamSNMP", "IP address #4:")}};
            } else {
                dialog = std::make_unique<Dialog_Telnet>(&record); // its combo boxes only
                captions = {{"comboBoxSettingsTelnetParity", translated("Dialog_Telnet", "Parity:")},
                            {"comboBoxSettingsTelnetFlow", translated("Dialog_Telnet", "Flow control:")}};
            }
            top = dialog.get();
            top->show();
            checkFields(window, {top}, &faults);
            if (auto *wizard = qobject_cast<QWizard *>(top); wizard && window == QLatin1String("wizard")) {
                for (int page = 1; page < 10 && !wizard->currentPage()->isFinalPage(); ++page) {
                    const int id = wizard->currentId();
                    wizard->next();
                    if (wizard->currentId() == id)
                        break;
                    checkFields(window + QString::number(page), {wizard->currentPage()}, &faults);
                }
            }
        }
        const QByteArray pinnedField = field.toLatin1();
        if (!field.isEmpty())
            reads.prepend({pinnedField.constData(), name});
        for (const auto &read : std::as_const(reads)) {
            QWidget *w = top->findChild<QWidget *>(QLatin1String(read.first));
            QVERIFY2(w, read.first);
            if (readName(w) != read.second)
                faults << QStringLiteral("%1 reads \"%2\", not \"%3\"").arg(QLatin1String(read.first), readName(w), read.second);
        }
        for (const auto &caption : std::as_const(captions)) {
            QWidget *w = top->findChild<QWidget *>(QLatin1String(caption.first));
            QVERIFY2(w, caption.first);
            if (readCaption(w) != caption.second)
                faults << QStringLiteral("%1 is captioned \"%2\", not \"%3\"").arg(QLatin1String(caption.first), readCaption(w),
                                                                                 caption.second);
        }
        for (const QString &fault : std::as_const(faults))
            qInfo().noquote() << fault;
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(faults.size())));
    }

    // A screen reader is told of nothing that shows on a page not on show or
    // in a list that is closed (the items of a combo box above all), as main
    // has the program: the main window with the device forms docked in its
    // tab area, the settings dialog, a XEL-08's window of its own, each on its
    // first page. A combo box's list that opens shows its items, laid out in
    // it as the toolkit lays them out, and none once it closes again.
    void nothingShowsUnderWhatIsHidden_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("main window") << "main";
        QTest::newRow("settings") << "settings";
        QTest::newRow("XEL-08 window") << "xel";
    }

    void nothingShowsUnderWhatIsHidden()
    {
        QFETCH(QString, window);
        ClosedLists::install();
        std::unique_ptr<MainWindow> main;
        std::unique_ptr<DockedDeviceForms> docked;
        std::unique_ptr<QWidget> own;
        XelDesc record;
        GatewayDesc node = xelNode(QStringLiteral("XEL_1"), &record);
        QWidget *top = nullptr;
        if (window == QLatin1String("main")) {
            main = std::make_unique<MainWindow>(nullptr, freePorts());
            docked = std::make_unique<DockedDeviceForms>(main.get(), QStringLiteral("east"),
                                                         QHostAddress(QStringLiteral("192.168.0.2")));
            docked->dock();
            top = main.get();
        } else if (window == QLatin1String("settings")) {
            own = std::make_unique<SettingDialog>();
            top = own.get();
        } else {
            auto *xel = new XelForm(&node);
            own.reset(xel);
            xel->ensureWidgets();
            top = xel;
        }
        top->resize(1300, 710);
        top->show();
        QVERIFY(QTest::qWaitForWindowExposed(top));
        QStringList faults;
        checkNothingShowsUnderHidden(QAccessible::queryAccessibleInterface(top), top->objectName(), false, &faults);
        for (const QString &fault : std::as_const(faults))
            qInfo().noquote() << fault;
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(faults.size())));
        if (window != QLatin1String("settings"))
            return;

        // The language's list opened, then closed (twice: the popup opens at
        // its last place the second time).
        auto *box = top->findChild<QComboBox *>(QStringLiteral("comboBox_2"));
        QVERIFY(box && box->count() == 3);
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(box->view());
        QVERIFY(list && list->childCount() == 3);
        const auto shownItems = [list] {
            int shown = 0;
            for (int i = 0; i < list->childCount(); ++i)
                shown += list->child(i)->state().invisible ? 0 : 1;
            return shown;
        };
        for (int round = 0; round < 2; ++round) {
            box->showPopup();
            QTRY_VERIFY_WITH_TIMEOUT(box->view()->isVisible(), 10000); // the popup shown
            QVERIFY(!box->view()->geometry().isEmpty());
            QCOMPARE(box->view()->geometry(), box->view()->window()->layout()->contentsRect());
            QCOMPARE(shownItems(), 3);
            QVERIFY(box->view()->visualRect(box->model()->index(2, 0)).height() > 0);
            box->hidePopup();
            QTRY_VERIFY_WITH_TIMEOUT(!box->view()->isVisible(), 10000); // the popup closed
            QCOMPARE(shownItems(), 0);
        }
    }

    // Each of the XEL-08 services' "..." buttons reads as its row and the
    // title of the dialog it opens, in each language.
    void serviceButtonsNameTheirDialogs_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("service"); // its check box
        QTest::addColumn<QString>("button");
        const struct
        {
            const char *language;
            const char *title;
        } languages[] = {{"", "English"}, {"uk", "Ukrainian"}, {"ru", "Russian"}};
        const char *const services[][2] = {
            {"checkBoxSettingsProtocolsMonitorEthernet", "toolButtonSettingsProtocolsMonitorEthernet"},
            {"checkBoxSettingsProtocolsSNMP", "toolButtonSettingsProtocolsSNMP"},
            {"checkBoxSettingsProtocolsSMTP", "toolButtonSettingsProtocolsSMTP"},
            {"checkBoxSettingsProtocolsMonitorGPRS", "toolButtonSettingsProtocolsMonitorGPRS"},
            {"checkBoxSettingsProtocolsTelnet", "toolButtonSettingsProtocolsTelnetCOM"},
            {"checkBoxSettingsProtocolsSMS", "toolButtonSettingsProtocolsSMS"}};
        for (const auto &l : languages)
            for (const auto &service : services)
                QTest::addRow("%s, %s", service[1] + 27, l.title) // after "toolButtonSettingsProtocols"
                    << QString::fromLatin1(l.language) << QString::fromLatin1(service[0])
                    << QString::fromLatin1(service[1]);
    }

    void serviceButtonsNameTheirDialogs()
    {
        QFETCH(QString, language);
        QFETCH(QString, service);
        QFETCH(QString, button);
        const ProgramCatalog catalog(language);
        QVERIFY(catalog.loaded(language));
        XelDesc record;
        GatewayDesc node = xelNode(QStringLiteral("XEL_1"), &record);
        XelForm form(&node);
        form.ensureWidgets();
        auto *box = form.findChild<QCheckBox *>(service);
        auto *dots = form.findChild<QToolButton *>(button);
        QVERIFY(box && dots);
        box->setChecked(true);
        QVERIFY(dots->isEnabled());
        const QWidgetList before = QApplication::topLevelWidgets();
        dots->click();
        QDialog *opened = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (!before.contains(w) && qobject_cast<QDialog *>(w) && w->isVisible())
                opened = static_cast<QDialog *>(w);
        QVERIFY(opened);
        const QString title = opened->windowTitle().trimmed();
        opened->close();
        QCOMPARE(readName(dots), box->text() + QStringLiteral(", ") + title);
    }

    // The lost connection's page has a tab without a word: it is read by what
    // the page says, in each language, whether the page was there when the
    // window's widgets were built or came afterwards.
    void lostPageTabsReadByWhatTheySay_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("xel");
        QTest::addColumn<bool>("lostFirst");
        QTest::addColumn<QString>("name");
        const struct
        {
            const char *language;
            const char *title;
            const char *xel;
            const char *gateway;
        } languages[] = {{"", "English", "Connection to device lost!", "Connection to device lost!"},
                         {"uk", "Ukrainian", "Зв'язок з пристроєм втрачено!", "Зв'язок з пристроєм втрачений!"},
                         {"ru", "Russian", "Связь с устройством потеряна!", "Связь с устройством потеряна!"}};
        for (const auto &l : languages) {
            for (const bool lostFirst : {false, true}) {
                const char *when = lostFirst ? "lost before shown" : "lost while shown";
                QTest::addRow("XEL-08, %s, %s", when, l.title)
                    << QString::fromLatin1(l.language) << true << lostFirst << QString::fromUtf8(l.xel);
                QTest::addRow("gateway, %s, %s", when, l.title)
                    << QString::fromLatin1(l.language) << false << lostFirst << QString::fromUtf8(l.gateway);
            }
        }
    }

    void lostPageTabsReadByWhatTheySay()
    {
        QFETCH(QString, language);
        QFETCH(bool, xel);
        QFETCH(bool, lostFirst);
        QFETCH(QString, name);
        const ProgramCatalog catalog(language);
        QVERIFY(catalog.loaded(language));
        XelDesc record;
        GatewayDesc node = xelNode(QStringLiteral("XEL_1"), &record);
        if (!xel)
            node.type = GatewayDesc::Gateway;
        std::unique_ptr<BaseDevice> form;
        if (xel)
            form = std::make_unique<XelForm>(&node);
        else
            form = std::make_unique<gatewayForm>(&node);
        const auto build = [&] {
            if (auto *x = qobject_cast<XelForm *>(form.get()))
                x->ensureWidgets();
            else
                static_cast<gatewayForm *>(form.get())->buildWidgets();
        };
        const auto lose = [&] {
            form->setLostThreshold(1);
            for (int i = 0; i < 3; ++i)
                form->setLostConnection(true);
            if (!xel)
                static_cast<gatewayForm *>(form.get())->showLostConnectionTab();
        };
        if (lostFirst) {
            lose();
            build();
        } else {
            build();
            lose();
        }
        QTabWidget *tabs = form->findChild<QTabWidget *>();
        QWidget *page = form->findChild<QWidget *>(QStringLiteral("tab_lost_conn"));
        QVERIFY(tabs && page);
        const int index = tabs->indexOf(page);
        QVERIFY(index >= 0);
        QCOMPARE(tabs->tabText(index), QString());
        QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(tabs->tabBar());
        QVERIFY(bar && bar->child(index));
        QCOMPARE(bar->child(index)->text(QAccessible::Name), name);
    }

private:
    WindowTestFolders m_folders;
};

QTEST_MAIN(TestFieldNames)
#include "tst_fieldnames.moc"
