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

    void namedByTheirRows_data()
    {
        QTest::addColumn<QString>("language");
        // Names as the dialogs read them in each language: the setting of the
        // gateways' polling interval, the XEL-08's lower temperature
        // threshold and a meter reading.
        QTest::addColumn<QString>("gatewayInterval");
        QTest::addColumn<QString>("lowerTemperature");
        QTest::addColumn<QString>("energy");
        QTest::newRow("English") << QString() << QStringLiteral("Polling interval, Digital VoIP Gateway")
                                 << QStringLiteral("Temperature, °C, Lower threshold")
                                 << QStringLiteral("Phase A, Energy P, kWh");
        QTest::newRow("Ukrainian") << QStringLiteral("uk")
                                   << QStringLiteral("Інтервал опитування, Цифровий VoIP-шлюз")
                                   << QStringLiteral("Температура, °C, Нижній поріг")
                                   << QStringLiteral("Фаза A, Енергія P, кВт·год");
        QTest::newRow("Russian") << QStringLiteral("ru") << QStringLiteral("Интервал опроса, Цифровой VoIP-шлюз")
                                 << QStringLiteral("Температура, °C, Нижний порог")
                                 << QStringLiteral("Фаза A, Энергия P, кВт·ч");
    }

    void namedByTheirRows()
    {
        QFETCH(QString, language);
        QFETCH(QString, gatewayInterval);
        QFETCH(QString, lowerTemperature);
        QFETCH(QString, energy);
        const ProgramCatalog catalog(language);
        QVERIFY(catalog.loaded(language));
        QStringList faults;

        SettingDialog settings;
        checkFields(QStringLiteral("SettingDialog"), {&settings}, &faults);
        const auto spin = [&settings](const char *name) {
            return readName(settings.findChild<QWidget *>(QLatin1String(name)));
        };
        QCOMPARE(spin("spinBox_gat"), gatewayInterval);
        const QString polling = translated("SettingDialog", "Polling interval");
        QCOMPARE(spin("spinBox_xel"), polling + QStringLiteral(", XEL-08"));
        QCOMPARE(spin("spinBox_common"), polling + QStringLiteral(", ") + translated("SettingDialog", "  For all types of devices").trimmed());
        QCOMPARE(spin("spinBox_TimeOut"), polling + QStringLiteral(", ") + translated("SettingDialog", "Time-out"));

        NotificationSettings notifySettings;
        Notification notification(notifySettings);
        QSignalSpy searched(&notification, &Notification::searchFinished);
        for (int i = 0; i < 100 && searched.isEmpty(); ++i)
            searched.wait(50);
        checkFields(QStringLiteral("Notification"), {&notification}, &faults);
        const auto box = [&notification](const char *name) {
            return readName(notification.findChild<QWidget *>(QLatin1String(name)));
        };
        // A phone's boxes by the phone and the choice; an event group's by the
        // group and the channel.
        const QString phone2 = translated("Notification", "Phone number 2");
        QCOMPARE(box("checkBox_2"), phone2 + QStringLiteral(", ") + translated("Notification", "SMS"));
        QCOMPARE(box("checkBox_4"), phone2 + QStringLiteral(", ") + translated("Notification", "Call"));
        QCOMPARE(box("checkBoxSettingsEmailDC"), translated("Notification", "VoIP Gateway") + QStringLiteral(", ")
                                                     + translated("Notification", "D channel error") + QStringLiteral(", ")
                                                     + translated("Notification", "Email"));
        QCOMPARE(box("checkBoxSMS220_2"), QStringLiteral("XEL-08, ") + translated("Notification", "Input 220V #2")
                                              + QStringLiteral(", ") + translated("Notification", "SMS"));

        XelDesc record;
        GatewayDesc node = xelNode(QStringLiteral("XEL_1"), &record);
        XelForm xel(&node);
        xel.ensureWidgets();
        Ui::XelForm *ui = xel.ui();
        // Every page, those a controller's answers add (CTS, meter) too.
        checkFields(QStringLiteral("XelForm"),
                    {ui->tab, ui->tab_2, ui->Tab2, ui->tab_3, ui->tab_EM}, &faults);
        QCOMPARE(readName(ui->spinBoxTempLwr), lowerTemperature);
        QCOMPARE(readName(ui->lineEditHumCrr),
                 translated("XelForm", "Humidity, %") + QStringLiteral(", ") + translated("XelForm", "Current \nvalue:").simplified().chopped(1));
        QCOMPARE(readName(ui->lineEdit_EnergyP), energy);
        QCOMPARE(readName(ui->lineEdit_PowerFactor),
                 translated("XelForm", "Phase A") + QStringLiteral(", ") + translated("XelForm", "Power factor:").chopped(1));
        // The header's tool buttons by their tool tips.
        QCOMPARE(readName(ui->toolButton_confirm), translated("XelForm", "Take control"));
        QCOMPARE(readName(ui->toolButton_openWeb), translated("XelForm", "Device Web interface"));

        GatewayDesc gatewayNode;
        gatewayNode.type = GatewayDesc::Gateway;
        gatewayNode.name = QStringLiteral("Gateway_1");
        gatewayForm gateway(&gatewayNode);
        gateway.buildWidgets();
        QCOMPARE(readName(gateway.toolButton_confirm), translated("gatewayForm", "Confirm all notification events"));
        QCOMPARE(readName(gateway.toolButton_WEB), translated("gatewayForm", "WEB interface"));

        for (const QString &fault : std::as_const(faults))
            qInfo().noquote() << fault;
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(faults.size())));
    }

private:
    WindowTestFolders m_folders;
};

QTEST_MAIN(TestFieldNames)
#include "tst_fieldnames.moc"
