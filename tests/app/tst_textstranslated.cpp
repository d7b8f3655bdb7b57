// Every window, dialog, page, menu and device form of the station, walked in
// Ukrainian and Russian with the catalogs installed as main installs them: no
// text it shows is left in English. A text the code shows without passing it
// through the translator, or one the catalogs lack, is found here as the
// operator would meet it, whatever the catalog check of the sources sees.
// Names, abbreviations and the few texts the station shows alike in every
// language are named below, each where it is shown.
#undef QT_NO_CAST_FROM_ASCII

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QMenu>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolBar>
#include <QTranslator>
#include <QTreeWidget>
#include <QWizard>
#include <QWizardPage>

#include <functional>
#include <memory>

#include "app/about.h"
#include "app/languagechange.h"
#include "app/mainwindow.h"
#include "app/stationtranslations.h"
#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "forms/calendarclean.h"
#include "forms/settingdialog.h"
#include "gateway/gatewayform.h"
#include "notify/notification.h"
#include "notify/notificationsettings.h"
#include "stationports_test.h"
#include "windowfixture.h"
#include "history/devicetab.h"
#include "history/multilistwidget.h"
#include "tree/addeditgat.h"
#include "tree/addobjwizard.h"
#include "tree/cl_addnode.h"
#include "tree/editgat.h"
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

// Words that read the same in every language: the station's and its devices'
// names and the technical names that have no translation. Abbreviations
// (upper-case letters and digits: SNMP, E1, AC220) pass by their form, and so
// do file names, paths and names joined by underscores.
const QStringList sameInEveryLanguage{
    QStringLiteral("XEL"),  QStringLiteral("Dozidez"), QStringLiteral("Ethernet"), QStringLiteral("Telnet"),
    QStringLiteral("VoIP"), QStringLiteral("Trap"),    QStringLiteral("Xon"),      QStringLiteral("Xoff"),
};

// Texts the station shows in English in every language, by where they are
// shown (the object name or class of the widget or of one above it, and the
// whole text): the history page's device list item "All" and its "Export"
// button; the event-group items of the history filters and their "All"; the
// gateway form's memory units, the lost-connection page's button, its device
// type, the legend of its E1 page, its DSP core rows and its Mediacore group;
// the about box's version and maker lines; and the language names.
struct FixedText
{
    const char *where; // object name, or class name
    const char *text;  // a regular expression over the whole text
};
const FixedText fixedTexts[] = {
    {"comboBox_dev", "All"},
    {"pushButton_Print", "Export"},
    {"MultiListWidget", "All|E1|D-Channel|Ethernet|Connect|Trap|Communication|Loop|Humidity|Temperature|Battery|AC220|.*, .*"},
    {"gatewayForm", ".*[KM]Byte.*"},
    {"gatewayForm", "Ok|Digital VoIP Gateway|Mediacore|Media Core [01]:|DSP core-[0-9]+"},
    {"gatewayForm", "E1 Up|E1 Down \\(LOSS\\)|E1 Down \\(AISS\\|RAIS\\)|E1 Reset|D-Channel Up|D-Channel Down"},
    {"tab_lost_conn", "Ok"},
    {"About", "XEL Dozidez Program ver\\. [0-9.]+"},
    {"About", "Copyright .*|(E-mail|Phone|Web):.*"},
    {"LanguageChange", "English|Русский"},
    {"comboBox_2", "English|Українська|Русский"},
};

QString plain(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

QString withoutMnemonic(QString text)
{
    return text.replace(QRegularExpression(QStringLiteral("&(?!&)")), QString());
}

// Whether `text` holds an English word: a word of Latin letters that is
// neither an abbreviation nor a name of the list above.
bool readsEnglish(QString text)
{
    // A file name, a path or a name of words joined by underscores.
    static const QRegularExpression names(QStringLiteral("\\S*[./_]\\S*\\w\\S*"));
    text.remove(names);
    static const QRegularExpression word(QStringLiteral("[A-Za-z][A-Za-z']+"));
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        if (w.toUpper() == w)
            continue; // an abbreviation
        if (sameInEveryLanguage.contains(w))
            continue;
        return true;
    }
    return false;
}

QString where(const QObject *o)
{
    QStringList path;
    for (const QObject *p = o; p; p = p->parent())
        path.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
    return path.join(QLatin1Char('/'));
}

bool fixedEnglish(const QObject *o, const QString &text)
{
    for (const FixedText &f : fixedTexts) {
        bool here = false;
        for (const QObject *p = o; p && !here; p = p->parent())
            here = p->objectName() == QLatin1String(f.where) || p->inherits(f.where);
        if (here && QRegularExpression(QRegularExpression::anchoredPattern(QString::fromUtf8(f.text))).match(text).hasMatch())
            return true;
    }
    return false;
}

// The texts an object shows: its own, its items', its headers' and its tips.
QStringList textsOf(QObject *o)
{
    QStringList texts;
    auto *w = qobject_cast<QWidget *>(o);
    if (w) {
        texts << plain(w->toolTip()) << w->statusTip() << plain(w->whatsThis());
        if (w->isWindow())
            texts << w->windowTitle();
    }
    if (auto *label = qobject_cast<QLabel *>(o))
        texts << plain(label->text());
    if (auto *button = qobject_cast<QAbstractButton *>(o))
        texts << withoutMnemonic(button->text());
    if (auto *group = qobject_cast<QGroupBox *>(o))
        texts << group->title();
    if (auto *combo = qobject_cast<QComboBox *>(o)) {
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        if (auto *multi = qobject_cast<MultiListWidget *>(o))
            texts << multi->shownText();
    }
    if (auto *edit = qobject_cast<QLineEdit *>(o))
        texts << edit->placeholderText();
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(o))
        texts << spin->specialValueText();
    if (auto *spin = qobject_cast<QSpinBox *>(o))
        texts << spin->prefix() << spin->suffix();
    if (auto *tabs = qobject_cast<QTabBar *>(o))
        for (int i = 0; i < tabs->count(); ++i)
            texts << withoutMnemonic(tabs->tabText(i)) << plain(tabs->tabToolTip(i));
    if (auto *header = qobject_cast<QHeaderView *>(o); header && header->model())
        for (int i = 0; i < header->count(); ++i)
            texts << header->model()->headerData(i, header->orientation()).toString();
    if (auto *list = qobject_cast<QListWidget *>(o))
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
    if (auto *page = qobject_cast<QWizardPage *>(o))
        texts << page->title() << page->subTitle();
    if (auto *wizard = qobject_cast<QWizard *>(o))
        for (QWizard::WizardButton b : {QWizard::BackButton, QWizard::NextButton, QWizard::FinishButton,
                                        QWizard::CancelButton})
            texts << wizard->buttonText(b);
    if (auto *action = qobject_cast<QAction *>(o))
        texts << withoutMnemonic(action->text()) << plain(action->toolTip()) << action->statusTip();
    return texts;
}

// Every text of `o` and of everything under it that reads English. Hidden
// pages of stacks and windows not yet shown (menus, dialogs) count: the
// operator brings them up; a widget the station itself hides does not.
void checkTranslated(QObject *o, QStringList *faults, const QObject *top = nullptr)
{
    if (auto *w = qobject_cast<QWidget *>(o); w && top && w->isHidden() && !w->isWindow()
                                              && !(w->parentWidget() && w->parentWidget()->inherits("QStackedWidget")))
        return;
    for (QString text : textsOf(o)) {
        text = text.trimmed();
        if (text.isEmpty() || !readsEnglish(text) || fixedEnglish(o, text))
            continue;
        *faults << QStringLiteral("%1: \"%2\"").arg(where(o), text);
    }
    for (QObject *child : o->children())
        checkTranslated(child, faults, top ? top : o);
}

void printFaults(QStringList *faults)
{
    faults->removeDuplicates();
    for (const QString &fault : std::as_const(*faults))
        qInfo().noquote() << fault;
}

using Maker = std::function<QWidget *()>;

} // namespace

class TestTextsTranslated : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { m_folders.enter(); }

    // In English the same walk finds the texts of every kind of window it
    // must reach (so that an empty finding in the other languages means
    // something): the frame, its tool bar and tray menu, the settings dialog,
    // the history page, a device form's hidden page, a dialog and the
    // wizard's later pages.
    void nothingShownInEnglish_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("found"); // in English: texts the walk must reach
        QTest::newRow("English") << 0
                                 << QStringList{"\"Confirm Alarm\"", "\"Quit\"", "\"Settings\"", "\"Find\"",
                                                "\"Connection to device lost!\"", "\"Alarm Notification\"",
                                                "\"Add Device\"", "\"Device Parameters\""};
        QTest::newRow("Ukrainian") << 1 << QStringList();
        QTest::newRow("Russian") << 2 << QStringList();
    }

    void nothingShownInEnglish()
    {
        QFETCH(int, language);
        QTranslator toolkit;
        QTranslator program;
        StationTranslations::install(language, toolkit, program);
        QStringList faults;
        {
            MainWindow window(nullptr, freePorts());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            // The device forms docked as tabs, as the operator opens them.
            DockedDeviceForms docked(&window, QString::fromUtf8("Шлюз"), QHostAddress(QStringLiteral("127.0.0.2")));
            docked.dock();
            for (BaseDevice *form : docked.forms()) {
                window.deviceTab()->setCurrentWidget(form);
                QCoreApplication::processEvents();
            }
            docked.xelTab->ensureWidgets();
            checkTranslated(&window, &faults);
            checkTranslated(window.settingDialog(), &faults);

            XelDesc record;
            GatewayDesc named = docked.gateway;
            named.xelDesc = &record;
            NotificationSettings notifySettings;
            const std::vector<Maker> makers = {
                [] { return new CalendarClean; },
                [] { return new About; },
                [] { return new LanguageChange; },
                [] { return new cl_addNode(QString::fromUtf8("Об'єкт_1")); },
                [] { return new addEditGat(QString::fromUtf8("Пристрій_1")); },
                [&named] { return new editGat(&named); },
                [] { return new AddObjWizard; },
                [&notifySettings] { return new Notification(notifySettings); },
                [] { return new AcceptConfig(nullptr); },
                [&named] { return new Dialog_ParamEthernet(&named); },
                [&record] { return new Dialog_ParamGPRS(&record); },
                [&record] { return new Dialog_ParamSMS(&record); },
                [&record] { return new Dialog_ParamSMTP(&record); },
                [&record] { return new Dialog_ParamSNMP(&record); },
                [&record] { return new Dialog_Telnet(&record); },
            };
            for (const Maker &make : makers) {
                std::unique_ptr<QWidget> w(make());
                w->show();
                QCoreApplication::processEvents();
                checkTranslated(w.get(), &faults);
                if (auto *wizard = qobject_cast<QWizard *>(w.get()))
                    for (int guard = 0; guard < 10 && wizard->currentPage() && !wizard->currentPage()->isFinalPage(); ++guard) {
                        const int id = wizard->currentId();
                        wizard->next();
                        QCoreApplication::processEvents();
                        checkTranslated(wizard, &faults);
                        if (wizard->currentId() == id)
                            break;
                    }
            }
            window.deviceTab()->removeTab(window.deviceTab()->indexOf(docked.gatewayTab));
        }
        QCoreApplication::removeTranslator(&program);
        QCoreApplication::removeTranslator(&toolkit);
        QFETCH(QStringList, found);
        if (language == 0) {
            for (const QString &text : std::as_const(found))
                QVERIFY2(!faults.filter(text).isEmpty(), qPrintable(text));
            return;
        }
        printFaults(&faults);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 texts in English").arg(faults.size())));
    }

    // The numbers the XEL-08 form writes itself (the battery reading, the
    // battery's voltage on the statistics page, a meter reading) take the
    // decimal sign of the language, as the threshold spin boxes in the same
    // row do: "11,0" never stands beside "12.5".
    void oneDecimalSignPerLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QChar>("sign");
        QTest::newRow("English") << 0 << QChar('.');
        QTest::newRow("Ukrainian") << 1 << QChar(',');
        QTest::newRow("Russian") << 2 << QChar(',');
    }

    void oneDecimalSignPerLanguage()
    {
        QFETCH(int, language);
        QFETCH(QChar, sign);
        const QLocale before;
        QTranslator toolkit;
        QTranslator program;
        StationTranslations::install(language, toolkit, program);
        QStringList shown;
        {
            XelDesc record;
            GatewayDesc node = xelNode(QStringLiteral("Shop"), &record);
            XelForm form(&node);
            form.ensureWidgets();
            Ui::XelForm *ui = form.ui();
            ui->doubleSpinBoxBtrLwr->setValue(11.0);
            ui->doubleSpinBoxBtrUpr->setValue(14.2);
            const auto answer = [&form](int code, int value) {
                form.setRequestCode(code);
                form.setRequestId(77);
                form.processSnmpRequest(77, value, 0);
            };
            const auto answerText = [&form](int code, const QByteArray &text) {
                form.setRequestCode(code);
                form.setRequestId(78);
                form.processSnmpRequestString(78, QString::fromLatin1(text), 0);
            };
            answer(65, 125);                 // the battery, in tenths of a volt
            answerText(134, "17;13;1");      // the battery's state on the statistics page
            answerText(164, "1 1 1 1 1 1 1 -1234567 1 1 1 1 1 1 1 1"); // the meter's readings
            shown << ui->doubleSpinBoxBtrLwr->text() << ui->doubleSpinBoxBtrUpr->text() << ui->lineEditBtrCrr->text()
                  << ui->lineEdit_statusPowerAcc->text() << ui->lineEdit_PowerQ->text();
        }
        QCoreApplication::removeTranslator(&program);
        QCoreApplication::removeTranslator(&toolkit);
        QLocale::setDefault(before);
        static const QRegularExpression decimal(QStringLiteral("\\d([.,])\\d"));
        for (const QString &text : std::as_const(shown)) {
            const QRegularExpressionMatch m = decimal.match(text);
            QVERIFY2(m.hasMatch(), qPrintable(text));
            QVERIFY2(m.captured(1) == sign, qPrintable(shown.join(QStringLiteral(" | "))));
        }
    }

    // The check itself: an English text is found, names and abbreviations are not.
    void englishIsFound_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("english");
        QTest::newRow("English words") << "Program ver." << true;
        QTest::newRow("one English word") << "Вимкнено Off" << true;
        QTest::newRow("abbreviations") << "SNMP, E1, AC220" << false;
        QTest::newRow("station name") << "XEL Dozidez" << false;
        QTest::newRow("Ukrainian") << QString::fromUtf8("Налаштування") << false;
        QTest::newRow("numbers and units") << "12,5 %" << false;
        QTest::newRow("file names and paths") << "database.db3 /tmp/a_b database_descr_dd_MM" << false;
        QTest::newRow("English beside a file name") << "Copy of database.db3" << true;
    }

    void englishIsFound()
    {
        QFETCH(QString, text);
        QFETCH(bool, english);
        QCOMPARE(readsEnglish(text), english);
    }

private:
    WindowTestFolders m_folders;
};

QTEST_MAIN(TestTextsTranslated)
#include "tst_textstranslated.moc"
