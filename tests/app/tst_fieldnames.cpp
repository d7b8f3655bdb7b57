// What a screen reader reads for the value fields of the settings dialog, the
// notification dialog and the XEL-08 and gateway windows, in English,
// Ukrainian and Russian: every field a name of its own, the row (and column)
// it stands in as the screen shows them, never only the title of its group;
// the windows' header tool buttons by what they do, not by their "...".
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

#include "core/eventtable.h"
#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "forms/settingdialog.h"
#include "gateway/gatewayform.h"
#include "notify/notification.h"
#include "notify/notificationsettings.h"
#include "programcatalog.h"
#include "windowfixture.h"
#include "xel/xelform.h"
#include "xel/xelform_ui.h"

namespace {

QString readName(QWidget *w)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// A field: a spin box or date, a line edit of its own, or a check or radio box
// without a text beside it. (A combo box is read by the item it shows, as the
// toolkit reads one on this platform; the toolkit's own parts, "qt_...", are
// its business.)
bool isField(const QWidget *w)
{
    if (w->objectName().startsWith(QLatin1String("qt_")))
        return false;
    if (qobject_cast<const QAbstractSpinBox *>(w))
        return true;
    if (qobject_cast<const QLineEdit *>(w))
        return !qobject_cast<const QAbstractSpinBox *>(w->parentWidget())
               && !qobject_cast<const QComboBox *>(w->parentWidget());
    if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w))
        return static_cast<const QAbstractButton *>(w)->text().isEmpty();
    return false;
}

QString groupTitle(const QWidget *w)
{
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (const auto *group = qobject_cast<const QGroupBox *>(p))
            return group->title();
    return QString();
}

// Every field under `roots`: read by a name, not its group's title alone, and
// no two by the same name. Faults are added to `faults`.
void checkFields(const QString &window, const QList<QWidget *> &roots, QStringList *faults)
{
    QHash<QString, QString> byName;
    for (QWidget *root : roots) {
        QList<QWidget *> widgets = root->findChildren<QWidget *>();
        for (QWidget *w : std::as_const(widgets)) {
            if (!isField(w))
                continue;
            const QString name = readName(w);
            const QString where = window + QLatin1Char('/') + w->objectName();
            if (name.trimmed().isEmpty())
                *faults << where + QStringLiteral(" has no name");
            else if (name == groupTitle(w))
                *faults << where + QStringLiteral(" is read as its group, \"") + name + QLatin1Char('"');
            else if (byName.contains(name))
                *faults << where + QStringLiteral(" is read as \"") + name + QStringLiteral("\", as ") + byName.value(name);
            byName.insert(name, w->objectName());
        }
    }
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
        } pinned[] = {
            {"", "English", "Polling interval, Digital VoIP Gateway", "Temperature, °C, Lower threshold",
             "Phase A, Energy P, kWh"},
            {"uk", "Ukrainian", "Інтервал опитування, Цифровий VoIP-шлюз", "Температура, °C, Нижній поріг",
             "Фаза A, Енергія P, кВт·год"},
            {"ru", "Russian", "Интервал опроса, Цифровой VoIP-шлюз", "Температура, °C, Нижний порог",
             "Фаза A, Энергия P, кВт·ч"},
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
            QTest::addRow("gateway, %s", p.title) << language << "gateway" << "" << "";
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
        // What else each window's fields read, composed of the screen's texts.
        QList<QPair<const char *, QString>> reads;

        SettingDialog settings;
        NotificationSettings notifySettings;
        std::unique_ptr<Notification> notification;
        XelDesc record;
        GatewayDesc xelRecordNode = xelNode(QStringLiteral("XEL_1"), &record);
        std::unique_ptr<XelForm> xel;
        GatewayDesc gatewayNode;
        std::unique_ptr<gatewayForm> gateway;
        if (window == QLatin1String("settings")) {
            top = &settings;
            checkFields(window, {top}, &faults);
            const QString polling = translated("SettingDialog", "Polling interval") + comma;
            reads = {{"spinBox_xel", polling + QStringLiteral("XEL-08")},
                     {"spinBox_common", polling + translated("SettingDialog", "  For all types of devices").trimmed()},
                     {"spinBox_TimeOut", polling + translated("SettingDialog", "Time-out")}};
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
        } else {
            gatewayNode.type = GatewayDesc::Gateway;
            gatewayNode.name = QStringLiteral("Gateway_1");
            gateway = std::make_unique<gatewayForm>(&gatewayNode);
            gateway->buildWidgets();
            top = gateway.get();
            reads = {{"toolButton_confirm", translated("gatewayForm", "Confirm all notification events")},
                     {"toolButton_WEB", translated("gatewayForm", "WEB interface")}};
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
        for (const QString &fault : std::as_const(faults))
            qInfo().noquote() << fault;
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(faults.size())));
    }

private:
    WindowTestFolders m_folders;
};

QTEST_MAIN(TestFieldNames)
#include "tst_fieldnames.moc"
