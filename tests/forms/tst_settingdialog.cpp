/*
 * Qt Test suite for SettingDialog. Each private slot builds a fresh dialog and seeds its public
 * fields with first-start values through loadDefaults. It then calls fillWidgets or showSettings
 * to put those values on the widgets, drives the widgets by object name, and presses OK or Cancel.
 * Afterwards it checks the held fields, the language written to QSettings and the signals sent.
 * initTestCase points QSettings at a temporary directory and init clears the application's store
 * before every test, so each language check starts from nothing stored. Modal windows the dialog
 * opens are answered by ModalDriver callbacks given in the order the windows are expected. The
 * callbacks are set up before the click that opens the first window.
 */
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimeEdit>
#include <QToolButton>

#include "forms/calendarclean.h"
#include "forms/settingdialog.h"
#include "gateway/colortable.h"
#include "../app/modaldriver.h"
#include "core/eventcodes.h"
#include "programcatalog.h"

// Each literal is read as UTF-8, so the Cyrillic item texts in form_lists_data compare equal to
// what the combo boxes hold. The plain ASCII expectations elsewhere go through the same helper.
static QStringList texts(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *t : list)
        out << QString::fromUtf8(t);
    return out;
}


// Qt runs the private slots in declaration order, with init before each one. Data rows run the
// slot once per row, and init runs again for each row.
class TestSettingDialog : public QObject
{
    Q_OBJECT

private:
    // Holds the settings files for the whole run. It lives as long as the test object, so the
    // paths set in initTestCase stay valid until the last test.
    QTemporaryDir m_settingsDir;

    // Finds a descendant by object name. qFatal stops the whole run when the name is absent, so a
    // renamed form widget fails at once instead of crashing later on a null pointer.
    template<typename T>
    static T *child(QObject *parent, const char *name)
    {
        auto *w = parent->findChild<T *>(QLatin1String(name));
        if (!w)
            qFatal("missing widget %s", name);
        return w;
    }

    // Returns the seven weekday boxes in a fixed order: "radioButton" first, then radioButton_2 to
    // radioButton_7. Index k pairs with bit k of storeWeek, as accept_weekdays shows: index 6
    // alone gives 0x40.
    static QList<QCheckBox *> weekdays(SettingDialog &d)
    {
        QList<QCheckBox *> boxes = {child<QCheckBox>(&d, "radioButton")};
        for (int i = 2; i <= 7; ++i)
            boxes << child<QCheckBox>(&d, QByteArray("radioButton_" + QByteArray::number(i)).constData());
        return boxes;
    }

    // The values a first start with an empty store gives.
    static void loadDefaults(SettingDialog &d)
    {
        // Index 4 is the item fillWidgets_firstStart expects to show as "24 x 24". storeWeek 127
        // sets bits 0 to 6, so every weekday box starts ticked.
        d.treeIconSize = 4;
        d.fontSize = 10;
        d.storeWeek = 127;
        d.makeCopy = d.makeClean = d.removeCopy = false;
        d.modeCopy = d.modeClean = 0;
        d.timeMakeCopy = QTime(0, 0);
        d.flagInterval = false;
        d.commonInterval = d.gatInterval = d.xelInterval = d.sfpInterval = 1;
        d.NumberOfRepetitions = 3;
        d.TimeOut = 3;
    }

    // Reads the language the dialog writes, using the same organization and application names as
    // the dialog's store. The fallback -100 is returned only when nothing was written, which is
    // what cancel_changesNothing relies on.
    static int storedLanguage()
    {
        QSettings s(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"));
        return s.value(QStringLiteral("MainWindow/language"), -100).toInt();
    }

    // Clicks OK in the button box. The dialog's accept path runs inside the click, so the held
    // fields can be checked on the next line.
    static void pressOk(SettingDialog &d)
    {
        child<QDialogButtonBox>(&d, "buttonBox")->button(QDialogButtonBox::Ok)->click();
    }

    // What every field of the dialog shows, and whether it can be used, one
    // line each by its name.
    static QString fieldStates(SettingDialog &d)
    {
        QStringList lines;
        // Skips widgets with no object name and Qt's own "qt_"-prefixed children. Widgets of other
        // kinds are skipped by the final else.
        for (QWidget *w : d.findChildren<QWidget *>()) {
            if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            QString shown;
            if (auto *spin = qobject_cast<QSpinBox *>(w))
                shown = QString::number(spin->value());
            else if (auto *box = qobject_cast<QComboBox *>(w))
                shown = QString::number(box->currentIndex());
            else if (auto *check = qobject_cast<QCheckBox *>(w))
                shown = check->isChecked() ? QStringLiteral("ticked") : QStringLiteral("not ticked");
            else if (auto *time = qobject_cast<QTimeEdit *>(w))
                shown = time->time().toString();
            else if (auto *text = qobject_cast<QTextEdit *>(w))
                shown = text->toPlainText();
            else
                continue;
            // The " (disabled)" suffix makes a change in enabled state show up in a comparison,
            // not only a change in value.
            lines << QStringLiteral("%1: %2%3").arg(w->objectName(), shown,
                                                    w->isEnabled() ? QString() : QStringLiteral(" (disabled)"));
        }
        // Sorting makes the text independent of the order findChildren returns, so two snapshots
        // compare by content alone.
        lines.sort();
        return lines.join(QLatin1Char('\n'));
    }

private slots:
    // Redirects both native and INI user-scope settings into the temporary directory, so no test
    // reads or writes the user's real store. This must run before any QSettings object is created.
    void initTestCase()
    {
        QVERIFY(m_settingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    }

    // Clears the store before every test and every data row, so storedLanguage reads -100 until a
    // dialog accepts.
    void init()
    {
        QSettings s(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"));
        s.clear();
    }

    // Each row names a spin box and the bounds its form gives it. storedOutOfRange relies on these
    // bounds, for example font 8 to 11 and time-out 3 to 10.
    void form_ranges_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::newRow("font") << "spinBox" << 8 << 11;
        QTest::newRow("common") << "spinBox_common" << 1 << 10;
        QTest::newRow("gateway") << "spinBox_gat" << 1 << 10;
        QTest::newRow("converter") << "spinBox_sfp" << 1 << 10;
        QTest::newRow("xel") << "spinBox_xel" << 1 << 10;
        QTest::newRow("repetitions") << "spinBox_NumberOfRepetitions" << 3 << 10;
        QTest::newRow("time-out") << "spinBox_TimeOut" << 3 << 10;
        QTest::newRow("day of month") << "SpinBox_DateCopy" << 1 << 31;
    }

    // Uses findChild with QVERIFY instead of child, so a missing spin box fails only its own row
    // instead of ending the run.
    void form_ranges()
    {
        QFETCH(QString, name);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        SettingDialog d;
        auto *spin = d.findChild<QSpinBox *>(name);
        QVERIFY(spin);
        QCOMPARE(spin->minimum(), minimum);
        QCOMPARE(spin->maximum(), maximum);
    }

    // Each row gives a combo box and its item texts in order. Order matters because the dialog
    // stores and restores item indexes, not texts.
    void form_lists_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("icon size") << "comboBox"
                                   << texts({"16 x 16", "18 x 18", "20 x 20", "24 x 24", "28 x 28", "32 x 32"});
        QTest::newRow("language") << "comboBox_2"
                                  << texts({"English", "Українська", "Русский"});
        QTest::newRow("period") << "comboBox_makeCopy" << texts({"Everyday", "By days", "Once a month"});
        QTest::newRow("age") << "comboBox_cleanHistory"
                             << texts({"Older than 1 week", "Older than 1 month", "Older than 3 month",
                                       "Older than 6 month", "Older than 1 year"});
    }

    // Reads every item text and compares the whole list, so an added, removed or reordered item
    // fails the row.
    void form_lists()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, items);
        SettingDialog d;
        auto *combo = d.findChild<QComboBox *>(name);
        QVERIFY(combo);
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        QCOMPARE(shown, items);
    }

    // Equal minimum and maximum sizes mean the dialog cannot be resized, and the first tab is the
    // one shown on opening.
    void form_frame()
    {
        SettingDialog d;
        QCOMPARE(d.objectName(), QStringLiteral("SettingDialog"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Settings"));
        QCOMPARE(d.minimumSize(), QSize(600, 570));
        QCOMPARE(d.maximumSize(), QSize(600, 570));
        QCOMPARE(child<QTabWidget>(&d, "tabWidget")->currentIndex(), 0);
        QCOMPARE(child<QTabWidget>(&d, "tabWidget")->tabText(1), QStringLiteral("Database"));
        QCOMPARE(child<QLabel>(&d, "label_12")->text(), QStringLiteral("database.db3"));
        QCOMPARE(child<QCheckBox>(&d, "checkBox_cmmnInterval")->text(),
                 QStringLiteral("  For all types of devices"));
        // The grouping captions are expected bold while the plain label is not, and the
        // day-of-month spin box is bold too.
        for (const char *bold : {"groupBox", "groupBox_4", "label_11", "label_14"})
            QVERIFY2(child<QWidget>(&d, bold)->font().bold(), bold);
        QVERIFY(!child<QWidget>(&d, "label")->font().bold());
        QVERIFY(child<QWidget>(&d, "SpinBox_DateCopy")->font().bold());
        // These four database-page buttons share the designed least size of 80 x 22, which
        // toolButtonsFollowTheFont also relies on.
        for (const char *button : {"toolButton_CleanDatabase", "addDir_toolButton", "delDir_toolButton",
                                   "creatDescr_toolButton"})
            QCOMPARE(child<QToolButton>(&d, button)->minimumSize(), QSize(80, 22));
    }

    // The database page's tool buttons show their whole texts in Russian (the
    // longest) after the font grows from the smallest to the largest size the
    // dialog offers while the dialog is open, and keep their designed least
    // width.
    void toolButtonsFollowTheFont()
    {
        // Loads the Russian catalog so the buttons carry their longest texts. loaded() confirms
        // the catalog took effect before any width is judged.
        const ProgramCatalog catalog(QStringLiteral("ru"));
        QVERIFY(catalog.loaded(QStringLiteral("ru")));
        const QFont before = QApplication::font();
        // Restores the application font however the test ends, including an early return from a
        // failed QVERIFY, so later tests lay out at the usual size.
        const auto restore = qScopeGuard([&before] { QApplication::setFont(before); });
        QFont font = before;
        font.setPointSize(8);
        QApplication::setFont(font);
        SettingDialog d;
        // The database tab is made current before show, so the buttons on it are laid out and
        // their widths mean something.
        child<QTabWidget>(&d, "tabWidget")->setCurrentIndex(1);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        const QList<QToolButton *> buttons{child<QToolButton>(&d, "toolButton_CleanDatabase"),
                                           child<QToolButton>(&d, "addDir_toolButton"),
                                           child<QToolButton>(&d, "delDir_toolButton"),
                                           child<QToolButton>(&d, "creatDescr_toolButton")};
        // A button passes when its width is at least the larger of 80 and its size hint. A hint of
        // 95 needs 95, while a hint of 60 still needs the designed 80.
        const auto whole = [&buttons] {
            for (QToolButton *button : buttons)
                if (button->width() < qMax(80, button->sizeHint().width()))
                    return false;
            return true;
        };
        // Checked once at point size 8, the smallest font the dialog offers, before the font
        // grows.
        QVERIFY(whole());
        font.setPointSize(11);
        QApplication::setFont(font);
        // The relayout after the application font changes arrives through events, so the check is
        // polled for up to ten seconds.
        QTRY_VERIFY_WITH_TIMEOUT(whole(), 10000); // the dialog laid out at the new font
        // Confirms the button really shows the Russian text, so the width checks were made on the
        // long strings.
        QCOMPARE(child<QToolButton>(&d, "addDir_toolButton")->text(), QString::fromUtf8("Добавить..."));
    }

    // Each item of the icon-size list gives the size written on it, and a stored
    // index keeps meaning its entry of the icon-size table.
    void iconSizeItem_givesNamedSize()
    {
        SettingDialog d;
        loadDefaults(d);
        d.fillWidgets();
        auto *combo = child<QComboBox>(&d, "comboBox");
        for (int i = 0; i < combo->count(); ++i) {
            combo->setCurrentIndex(i);
            pressOk(d);
            // The accepted value must be a usable index into the icon-size table before it is used
            // as one on the next line.
            QVERIFY(d.treeIconSize >= 0 && d.treeIconSize <= 6);
            // The leading number of the item text gives the expected square. "24 x 24" splits at
            // the first space into "24", so the table entry must be QSize(24, 24).
            const int named = combo->itemText(i).section(QLatin1Char(' '), 0, 0).toInt();
            QCOMPARE(ColorTable::iconSizeTable[d.treeIconSize], QSize(named, named));
            // Refilling from the value just accepted must select the same item again, so stored
            // index and list position map both ways.
            d.fillWidgets();
            QCOMPARE(combo->currentIndex(), i);
        }
    }

    // Stored values with no list item: index 3, which belongs to the table but has no item, and
    // two values outside the table.
    void iconSizeWithoutItem_keptOnAccept_data()
    {
        QTest::addColumn<int>("stored");
        QTest::newRow("22 px, no item") << 3;
        QTest::newRow("past the table") << 9;
        QTest::newRow("negative") << -1;
    }

    // With no item selected the combo shows -1. Accepting must keep the stored value instead of
    // writing -1 or an item's index.
    void iconSizeWithoutItem_keptOnAccept()
    {
        QFETCH(int, stored);
        SettingDialog d;
        loadDefaults(d);
        d.treeIconSize = stored;
        d.fillWidgets();
        QCOMPARE(child<QComboBox>(&d, "comboBox")->currentIndex(), -1);
        pressOk(d);
        QCOMPARE(d.treeIconSize, stored);
    }

    // Values edited into the store by hand: a spin box shows and then stores the
    // nearest bound, a list shows no item and an accept takes -1.
    void storedOutOfRange_data()
    {
        // The accepted columns are the nearest spin-box bounds for font and time-out, and -1 for
        // the age list. For example, "too large" maps font 20 to 11, time-out 99 to 10 and mode 7
        // to -1.
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("timeOut");
        QTest::addColumn<int>("modeClean");
        QTest::addColumn<int>("acceptedFont");
        QTest::addColumn<int>("acceptedTimeOut");
        QTest::addColumn<int>("acceptedClean");
        QTest::newRow("too large") << 20 << 99 << 7 << 11 << 10 << -1;
        QTest::newRow("too small") << 0 << 1 << -3 << 8 << 3 << -1;
    }

    // QTEST reads the expected values from the named data columns of the current row.
    void storedOutOfRange()
    {
        QFETCH(int, fontSize);
        QFETCH(int, timeOut);
        QFETCH(int, modeClean);
        SettingDialog d;
        loadDefaults(d);
        d.fontSize = fontSize;
        d.TimeOut = timeOut;
        d.modeClean = modeClean;
        d.fillWidgets();
        pressOk(d);
        QTEST(d.fontSize, "acceptedFont");
        QTEST(d.TimeOut, "acceptedTimeOut");
        QTEST(d.modeClean, "acceptedClean");
    }

    void fillWidgets_firstStart()
    {
        SettingDialog d;
        loadDefaults(d);
        // The directory is added before fillWidgets to check that filling leaves the backup list
        // as it is.
        d.addBackupDir(QStringLiteral("/var/backup"));
        d.fillWidgets();
        QCOMPARE(child<QSpinBox>(&d, "spinBox")->value(), 10);
        QCOMPARE(child<QComboBox>(&d, "comboBox")->currentText(), QStringLiteral("24 x 24"));
        // All boxes are ticked because storeWeek is 127, and all are hidden because period 0 shows
        // no weekday choice.
        for (QCheckBox *box : weekdays(d)) {
            QVERIFY(box->isChecked());
            QVERIFY(box->isHidden());
        }
        QCOMPARE(child<QComboBox>(&d, "comboBox_makeCopy")->currentIndex(), 0);
        QVERIFY(child<QSpinBox>(&d, "SpinBox_DateCopy")->isHidden());
        QVERIFY(child<QLabel>(&d, "label_17")->isHidden());
        QVERIFY(!child<QCheckBox>(&d, "checkBox_cleanHistory")->isChecked());
        // The age list is disabled because makeClean starts false.
        QVERIFY(!child<QComboBox>(&d, "comboBox_cleanHistory")->isEnabled());
        QCOMPARE(child<QTimeEdit>(&d, "timeEdit_makeCopy")->time(), QTime(0, 0));
        QCOMPARE(child<QSpinBox>(&d, "spinBox_TimeOut")->value(), 3);
        QCOMPARE(d.backupDir(0), QStringLiteral("/var/backup"));
        QVERIFY(child<QSpinBox>(&d, "spinBox_gat")->isEnabled());
    }

    // Mode 0 shows neither choice, mode 1 shows the weekday boxes, and mode 2 shows the day spin
    // box with label_17.
    void copyPeriod_showsItsWidgets_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("dayShown");
        QTest::addColumn<bool>("weekShown");
        QTest::newRow("everyday") << 0 << false << false;
        QTest::newRow("by days") << 1 << false << true;
        QTest::newRow("once a month") << 2 << true << false;
    }

    void copyPeriod_showsItsWidgets()
    {
        QFETCH(int, mode);
        QFETCH(bool, dayShown);
        QFETCH(bool, weekShown);
        SettingDialog d;
        loadDefaults(d);
        d.fillWidgets();
        auto *day = child<QSpinBox>(&d, "SpinBox_DateCopy");
        // The day is first set to a value that differs from the current one, so the reset to today
        // checked at the end can be seen.
        day->setValue(day->value() == 1 ? 2 : 1);
        // Switching to another index first guarantees the next call changes the period, even when
        // mode is 0 and equals the current index.
        child<QComboBox>(&d, "comboBox_makeCopy")->setCurrentIndex(mode == 0 ? 1 : 0);
        child<QComboBox>(&d, "comboBox_makeCopy")->setCurrentIndex(mode);
        QCOMPARE(!day->isHidden(), dayShown);
        QCOMPARE(!child<QLabel>(&d, "label_17")->isHidden(), dayShown);
        for (QCheckBox *box : weekdays(d))
            QCOMPARE(!box->isHidden(), weekShown);
        // Every change of period puts the day back to today's.
        QCOMPARE(day->value(), QDate::currentDate().day());
        // The dialog keeps the date the period widgets were last reset on.
        // accept_setsMonthlyOffsetFromShownDay counts the monthly offset from it.
        QCOMPARE(d.copyModeDate, QDate::currentDate());
    }

    void accept_weekdays_data()
    {
        // ticked lists box indexes from weekdays(). In the last row, bit 7 is set before the
        // accept and box 0 is ticked, so 0x80 becomes 0x81.
        QTest::addColumn<QList<int>>("ticked");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("only Sunday") << QList<int>{6} << 127 << 0x40;
        QTest::newRow("all seven") << QList<int>{0, 1, 2, 3, 4, 5, 6} << 0 << 127;
        QTest::newRow("none") << QList<int>{} << 127 << 0;
        // This row shows the accept rewrites only bits 0 to 6 and keeps any higher bit of
        // storeWeek.
        QTest::newRow("bit 7 kept") << QList<int>{0} << 0x80 << 0x81;
    }

    void accept_weekdays()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(int, before);
        QFETCH(int, after);
        SettingDialog d;
        loadDefaults(d);
        d.fillWidgets();
        // Set after fillWidgets, so the before value reaches the accept only through the bits the
        // boxes do not cover.
        d.storeWeek = quint8(before);
        const QList<QCheckBox *> boxes = weekdays(d);
        for (int k = 0; k < boxes.size(); ++k)
            boxes[k]->setChecked(ticked.contains(k));
        pressOk(d);
        QCOMPARE(int(d.storeWeek), after);
    }

    void weekdayBoxes_independent()
    {
        SettingDialog d;
        loadDefaults(d);
        d.modeCopy = 1;
        d.fillWidgets();
        const QList<QCheckBox *> boxes = weekdays(d);
        // The boxes do not act as an exclusive group: unticking box 6 leaves the other six ticked.
        boxes[6]->click();
        QVERIFY(!boxes[6]->isChecked());
        for (int k = 0; k < 6; ++k)
            QVERIFY(boxes[k]->isChecked());
    }

    // offset is the number of days from base to the next copy day. From 10 April, day 5 has
    // passed, so it is 20 days to 30 April plus 5, giving 25. A day the month lacks counts to the
    // 1st of the next month: day 31 from 10 April gives 21 (1 May).
    void monthlyOffset_data()
    {
        QTest::addColumn<QDate>("base");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("offset");
        QTest::newRow("later this month") << QDate(2021, 4, 10) << 25 << 15;
        QTest::newRow("today") << QDate(2021, 4, 10) << 10 << 0;
        QTest::newRow("next month") << QDate(2021, 4, 10) << 5 << 25;
        QTest::newRow("31 in April") << QDate(2021, 4, 10) << 31 << 21;
        QTest::newRow("end of January") << QDate(2021, 1, 31) << 1 << 1;
        // In leap February 2024, day 30 from the 29th lands on 1 March, one day away.
        QTest::newRow("leap February") << QDate(2024, 2, 29) << 30 << 1;
        QTest::newRow("February") << QDate(2023, 2, 28) << 1 << 1;
    }

    void monthlyOffset()
    {
        QFETCH(QDate, base);
        QFETCH(int, day);
        QFETCH(int, offset);
        QCOMPARE(SettingDialog::monthlyCopyOffset(base, day), offset);
    }

    // The offset counts from the day the period widgets were shown, not from the accept.
    void accept_setsMonthlyOffsetFromShownDay()
    {
        SettingDialog d;
        loadDefaults(d);
        d.modeCopy = 2;
        d.fillWidgets();
        // Set after fillWidgets replaced it with today, so the offset is counted from 10 April:
        // day 5 gives 25.
        d.copyModeDate = QDate(2021, 4, 10);
        child<QSpinBox>(&d, "SpinBox_DateCopy")->setValue(5);
        pressOk(d);
        QCOMPARE(d.modeCopy, 2);
        QCOMPARE(d.daysToMonthlyCopy, 25);

        // With the weekly period accepted, daysToMonthlyCopy is reset to 0.
        child<QComboBox>(&d, "comboBox_makeCopy")->setCurrentIndex(1);
        pressOk(d);
        QCOMPARE(d.daysToMonthlyCopy, 0);
    }

    void accept_takesEveryValue()
    {
        SettingDialog d;
        loadDefaults(d);
        d.fillWidgets();
        // The spy starts after fillWidgets, so only the accept can add to its count.
        QSignalSpy changed(&d, &SettingDialog::sgnGlbSttChng);
        child<QSpinBox>(&d, "spinBox")->setValue(8);
        child<QCheckBox>(&d, "checkBox_makeCopy")->setChecked(true);
        child<QCheckBox>(&d, "checkBox_rmvCopy")->setChecked(true);
        child<QComboBox>(&d, "comboBox_cleanHistory")->setCurrentIndex(3);
        child<QTimeEdit>(&d, "timeEdit_makeCopy")->setTime(QTime(23, 15));
        // Ticking the common-interval box disables the per-kind spin boxes, as
        // commonInterval_disablesPerKindRows shows.
        QTest::mouseClick(child<QCheckBox>(&d, "checkBox_cmmnInterval"), Qt::LeftButton);
        child<QSpinBox>(&d, "spinBox_common")->setValue(7);
        // setValue works on a disabled spin box, and the accept still reads it.
        child<QSpinBox>(&d, "spinBox_gat")->setValue(4); // disabled, taken all the same
        child<QSpinBox>(&d, "spinBox_NumberOfRepetitions")->setValue(9);
        child<QSpinBox>(&d, "spinBox_TimeOut")->setValue(10);
        d.show();
        pressOk(d);
        // OK hides the dialog, sets the Accepted result and emits sgnGlbSttChng once.
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(d.fontSize, 8);
        QVERIFY(d.makeCopy);
        QVERIFY(d.removeCopy);
        QCOMPARE(d.modeClean, 3);
        QCOMPARE(d.timeMakeCopy, QTime(23, 15));
        QVERIFY(d.flagInterval);
        QCOMPARE(d.commonInterval, 7);
        QCOMPARE(d.gatInterval, 4);
        QCOMPARE(d.NumberOfRepetitions, 9);
        QCOMPARE(d.TimeOut, 10);
        // OK without another language stores the language all the same, and no notice.
        QCOMPARE(storedLanguage(), 0);
    }

    void cancel_changesNothing()
    {
        SettingDialog d;
        loadDefaults(d);
        d.fillWidgets();
        QSignalSpy changed(&d, &SettingDialog::sgnGlbSttChng);
        child<QSpinBox>(&d, "spinBox")->setValue(11);
        child<QComboBox>(&d, "comboBox_2")->setCurrentIndex(2);
        child<QDialogButtonBox>(&d, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(changed.count(), 0);
        // Cancel leaves the held font size at the loaded 10, not the edited 11.
        QCOMPARE(d.fontSize, 10);
        // Still the fallback, so Cancel wrote no language to the store.
        QCOMPARE(storedLanguage(), -100);
        d.fillWidgets();
        QCOMPARE(child<QSpinBox>(&d, "spinBox")->value(), 10);
        QCOMPARE(child<QComboBox>(&d, "comboBox_2")->currentIndex(), 0); // the language in force
    }

    // Every field changed, then Cancel (or the window closed): opened again,
    // the dialog shows every field as it was, what is in force, and an OK
    // then applies nothing of what was cancelled; the language in force is
    // the one chosen at the last OK, whichever was the start's.
    void cancel_leavesNothingBehind_data()
    {
        // A storedBefore of -1 leaves the store empty, so the language in force falls back to
        // index 0.
        QTest::addColumn<bool>("byClose");
        QTest::addColumn<int>("storedBefore");
        QTest::newRow("Cancel") << false << 1;
        QTest::newRow("window closed") << true << 1;
        QTest::newRow("Cancel, no language stored yet") << false << -1;
    }

    void cancel_leavesNothingBehind()
    {
        QFETCH(bool, byClose);
        QFETCH(int, storedBefore);
        // Only rows with a real value write one. Otherwise init has already emptied the store.
        if (storedBefore >= 0) {
            QSettings s(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"));
            s.setValue(QStringLiteral("MainWindow/language"), storedBefore);
        }
        // -1 gives 0 and 1 gives 1, matching what a new dialog would start from.
        const int inForce = qMax(storedBefore, 0);
        SettingDialog d;
        loadDefaults(d);
        d.modeCopy = 2;
        d.makeCopy = true;
        // showSettings opens the dialog from the held values. It is called three times: to accept
        // a monthly day, to take the reference snapshot, and to check that nothing stuck after the
        // cancel.
        d.showSettings();
        // A monthly day accepted before: what is in force from then on.
        child<QSpinBox>(&d, "SpinBox_DateCopy")->setValue(QDate::currentDate().day() == 9 ? 8 : 9);
        pressOk(d);
        // The day and offset just accepted become what must survive the later cancel.
        const int day = child<QSpinBox>(&d, "SpinBox_DateCopy")->value();
        const int offset = d.daysToMonthlyCopy;

        d.showSettings();
        const QString before = fieldStates(d);
        QSignalSpy changed(&d, &SettingDialog::sgnGlbSttChng);
        // Every field another value (and the boxes that switch others at once).
        for (QSpinBox *spin : d.findChildren<QSpinBox *>())
            spin->setValue(spin->value() == spin->maximum() ? spin->minimum() : spin->maximum());
        // Advances every combo box one index, wrapping with modulo: index 2 of 3 items goes to 0.
        for (QComboBox *box : d.findChildren<QComboBox *>())
            box->setCurrentIndex((box->currentIndex() + 1) % box->count());
        // Clicking toggles every box and runs the slots that enable or hide other widgets at once.
        for (QCheckBox *box : d.findChildren<QCheckBox *>())
            box->click();
        child<QTimeEdit>(&d, "timeEdit_makeCopy")->setTime(QTime(13, 31));
        child<QTextEdit>(&d, "textEdit")->setPlainText(QStringLiteral("not made"));
        // Proves the edits changed what shows; without this, the equality after reopening would
        // prove nothing.
        QVERIFY(fieldStates(d) != before);
        // Picks a language other than the one in force: 1 when 2 is in force, otherwise 2.
        child<QComboBox>(&d, "comboBox_2")->setCurrentIndex(inForce == 2 ? 1 : 2);
        if (byClose)
            d.close();
        else
            child<QDialogButtonBox>(&d, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
        QVERIFY(!d.isVisible());
        // Neither Cancel nor closing the window emits sgnGlbSttChng.
        QCOMPARE(changed.count(), 0);

        d.showSettings();
        QCOMPARE(fieldStates(d), before);
        QCOMPARE(child<QComboBox>(&d, "comboBox_2")->currentIndex(), inForce);
        QCOMPARE(child<QSpinBox>(&d, "SpinBox_DateCopy")->value(), day);
        // The description text typed before the cancel is gone after reopening.
        QVERIFY(child<QTextEdit>(&d, "textEdit")->toPlainText().isEmpty());
        QVERIFY(!d.makeClean);

        // OK now applies what shows: what was in force.
        ModalDriver noNotice({[](QWidget *w) { w->close(); }}, 300);
        pressOk(d);
        QCOMPARE(noNotice.done(), 0); // the language is not changed
        QCOMPARE(storedLanguage(), inForce);
        // The offset accepted before the cancel is still in force after the OK.
        QCOMPARE(d.daysToMonthlyCopy, offset);
        QVERIFY(!d.makeClean);
        QCOMPARE(d.fontSize, 10);
        QCOMPARE(d.modeCopy, 2);
        QCOMPARE(d.TimeOut, 3);
        QCOMPARE(int(d.storeWeek), 127);
    }

    // Ticking the common box disables the three per-kind spin boxes and their six labels.
    // Unticking enables them again, and spinBox_common stays enabled either way.
    void commonInterval_disablesPerKindRows()
    {
        SettingDialog d;
        loadDefaults(d);
        d.fillWidgets();
        auto *common = child<QCheckBox>(&d, "checkBox_cmmnInterval");
        const char *rows[] = {"label_8", "label_5", "spinBox_gat", "label_10", "label_7",
                              "spinBox_sfp", "label_9", "label_6", "spinBox_xel"};
        QTest::mouseClick(common, Qt::LeftButton);
        for (const char *name : rows)
            QVERIFY2(!child<QWidget>(&d, name)->isEnabled(), name);
        QVERIFY(child<QWidget>(&d, "spinBox_common")->isEnabled());
        QVERIFY(!d.flagInterval); // held values change only on accept
        QTest::mouseClick(common, Qt::LeftButton);
        for (const char *name : rows)
            QVERIFY2(child<QWidget>(&d, name)->isEnabled(), name);
        QVERIFY(child<QWidget>(&d, "spinBox_common")->isEnabled());
    }

    // The language is stored at every accept; another language than the start's
    // brings the restart notice, every time.
    void language_storedAndNoticed()
    {
        SettingDialog d;
        // With the store empty, a new dialog starts from language index 0.
        QCOMPARE(d.startLanguage, 0);
        loadDefaults(d);
        d.fillWidgets();
        child<QComboBox>(&d, "comboBox_2")->setCurrentIndex(2);
        QString noticeTitle;
        QString noticeText;
        // Checks that the notice is a QMessageBox, gathers its title and every label's text, then
        // presses OK to let the accept go on.
        ModalDriver notice({[&](QWidget *w) {
            noticeTitle = w->windowTitle();
            for (QLabel *l : w->findChildren<QLabel *>())
                noticeText += l->text();
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            box->button(QMessageBox::Ok)->click();
        }});
        pressOk(d);
        QVERIFY(notice.finished());
        QCOMPARE(noticeTitle, QStringLiteral("Changing the language"));
        QVERIFY(noticeText.contains(QStringLiteral("after the program is restarted!")));
        QCOMPARE(storedLanguage(), 2);

        // A second OK with the same chosen language brings the notice again, because the
        // comparison is with the starting language, not the last one stored.
        ModalDriver again({[](QWidget *w) { w->close(); }});
        pressOk(d);
        QVERIFY(again.finished());

        // Going back to the starting language stores 0 and opens no notice.
        child<QComboBox>(&d, "comboBox_2")->setCurrentIndex(0);
        ModalDriver none({[](QWidget *w) { w->close(); }}, 300);
        pressOk(d);
        QCOMPARE(none.done(), 0);
        QCOMPARE(storedLanguage(), 0);

        // A new dialog starts from the stored language.
        {
            // The value is written straight to the store in its own scope, and the next dialog
            // reads it when it is constructed.
            QSettings s(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"));
            s.setValue(QStringLiteral("MainWindow/language"), 1);
        }
        SettingDialog next;
        QCOMPARE(next.startLanguage, 1);
        QCOMPARE(child<QComboBox>(&next, "comboBox_2")->currentIndex(), 1);
    }

    void backupDirs_boundsAndLimit()
    {
        SettingDialog d;
        // 105 paths are offered but the list keeps 100, the first ones. Indexes outside 0 to 99,
        // including -1, give an empty string.
        for (int i = 0; i < 105; ++i)
            d.addBackupDir(QStringLiteral("/backup/%1").arg(i));
        QCOMPARE(child<QListWidget>(&d, "listWidget")->count(), 100);
        QCOMPARE(d.backupDir(0), QStringLiteral("/backup/0"));
        QCOMPARE(d.backupDir(99), QStringLiteral("/backup/99"));
        QCOMPARE(d.backupDir(100), QString());
        QCOMPARE(d.backupDir(-1), QString());

        SettingDialog small;
        // An empty path is still added as an entry. Index 1 lies past the single entry, so it
        // gives an empty string.
        small.addBackupDir(QString());
        QCOMPARE(child<QListWidget>(&small, "listWidget")->count(), 1);
        QCOMPARE(small.backupDir(1), QString());
    }

    void deleteDir_keepsTheLastEntry()
    {
        SettingDialog d;
        d.addBackupDir(QStringLiteral("/a"));
        d.addBackupDir(QStringLiteral("/b"));
        auto *list = child<QListWidget>(&d, "listWidget");
        auto *del = child<QToolButton>(&d, "delDir_toolButton");

        // With two entries the selected one is removed and the other moves to row 0.
        list->setCurrentRow(0);
        del->click();
        QCOMPARE(list->count(), 1);
        QCOMPARE(d.backupDir(0), QStringLiteral("/b"));

        QString title;
        QString text;
        ModalDriver warning({[&](QWidget *w) {
            auto *box = qobject_cast<QMessageBox *>(w);
            QVERIFY(box);
            title = box->windowTitle();
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        }});
        // With one entry left, delete shows a warning and keeps the entry.
        list->setCurrentRow(0);
        del->click();
        QVERIFY(warning.finished());
        QCOMPARE(title, QStringLiteral("XEL Dozidez"));
        QCOMPARE(text, QStringLiteral("There must be at least one path"));
        QCOMPARE(list->count(), 1);
    }

    void addDir_throughFolderChooser()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        SettingDialog d;
        d.addBackupDir(QStringLiteral("/a"));
        auto *add = child<QToolButton>(&d, "addDir_toolButton");

        // Rejecting the folder chooser adds nothing.
        ModalDriver cancel({[](QWidget *w) {
            QVERIFY(qobject_cast<QFileDialog *>(w));
            static_cast<QDialog *>(w)->reject();
        }});
        add->click();
        QVERIFY(cancel.finished());
        QCOMPARE(child<QListWidget>(&d, "listWidget")->count(), 1);

        ModalDriver choose({[&](QWidget *w) {
            auto *chooser = qobject_cast<QFileDialog *>(w);
            QVERIFY(chooser);
            QCOMPARE(chooser->windowTitle(), QStringLiteral("Open Directory"));
            // The path is typed into the chooser's file name field and the dialog is accepted, so
            // the chosen folder becomes the new entry.
            auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(folder.path());
            static_cast<QDialog *>(chooser)->accept();
        }});
        add->click();
        QVERIFY(choose.finished());
        QCOMPARE(child<QListWidget>(&d, "listWidget")->count(), 2);
        // Canonical paths are compared because the returned path and the temporary path may differ
        // through symbolic links or a trailing separator.
        QCOMPARE(QDir(d.backupDir(1)).canonicalPath(), QDir(folder.path()).canonicalPath());
    }

    void createDescription_emitsText()
    {
        SettingDialog d;
        QSignalSpy spy(&d, &SettingDialog::sgnDesrDatabase);
        auto *create = child<QToolButton>(&d, "creatDescr_toolButton");
        // The first click, with the editor empty, emits an empty string.
        create->click();
        child<QTextEdit>(&d, "textEdit")->setHtml(QStringLiteral("<b>before</b> upgrade"));
        create->click();
        QCOMPARE(spy.count(), 2);
        QCOMPARE(spy.at(0).at(0).toString(), QString());
        // The signal carries plain text, so the bold markup set through setHtml is not in it.
        QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("before upgrade"));
        QCOMPARE(child<QTextEdit>(&d, "textEdit")->toPlainText(), QStringLiteral("before upgrade"));
    }

    // The clean-up box switches its list of ages at once; the clean-up itself
    // is switched at OK, never by a Cancel.
    void cleanHistoryBox_switchesAtOnce()
    {
        SettingDialog d;
        loadDefaults(d);
        d.fillWidgets();
        auto *box = child<QCheckBox>(&d, "checkBox_cleanHistory");
        auto *ages = child<QComboBox>(&d, "comboBox_cleanHistory");
        // Three clicks leave the box ticked and enable the age list at once, yet makeClean is not
        // set until OK.
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(ages->isEnabled());
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!ages->isEnabled());
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!d.makeClean);
        child<QDialogButtonBox>(&d, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
        QVERIFY(!d.makeClean); // nothing after Cancel

        d.fillWidgets(); // filling from code changes nothing held
        // After filling from the held false, the box is unticked and the list disabled again,
        // undoing the clicks.
        QVERIFY(!box->isChecked());
        QVERIFY(!ages->isEnabled());
        QVERIFY(!d.makeClean);
        QTest::mouseClick(box, Qt::LeftButton);
        pressOk(d);
        QVERIFY(d.makeClean);
    }

    // The statement writes the time in ISO form with a trailing space. The question writes it as
    // dd.MM.yyyy HH:mm:ss after a CRLF line break.
    void cleanStatement_data()
    {
        QTest::addColumn<QDateTime>("until");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("question");
        QTest::newRow("midnight") << QDateTime(QDate(2021, 3, 5), QTime(0, 0))
                                  << "DELETE FROM logdata where date <= '2021-03-05T00:00:00' "
                                  << "Are you sure you want to delete \r\nthe event history before 05.03.2021 00:00:00 ";
        QTest::newRow("afternoon") << QDateTime(QDate(2024, 12, 31), QTime(13, 7, 9))
                                   << "DELETE FROM logdata where date <= '2024-12-31T13:07:09' "
                                   << "Are you sure you want to delete \r\nthe event history before 31.12.2024 13:07:09 ";
    }

    void cleanStatement()
    {
        QFETCH(QDateTime, until);
        QFETCH(QString, statement);
        QFETCH(QString, question);
        QCOMPARE(SettingDialog::cleanStatement(until), statement);
        QCOMPARE(SettingDialog::cleanQuestion(until), question);
    }

    // The statement removes the events stored up to and including the chosen time
    // (times are compared as text) and keeps every later one.
    void cleanStatement_deletesUpToTheChosenTime()
    {
        // The connection name comes from the object's address, so it does not clash with another
        // connection in the process.
        const QString name = QStringLiteral("clean_%1").arg(quintptr(this));
        {
            // The block scope destroys the database and query handles before removeDatabase runs.
            // Otherwise Qt reports the connection as still in use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QStringLiteral(":memory:"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE logdata (id INTEGER, date TEXT, type INTEGER, channel INTEGER)")));
            // The rows straddle the boundary: one second before, exactly at, and one second after
            // the chosen time, plus one much later.
            for (const char *date : {"2021-03-04T23:59:59", "2021-03-05T00:00:00", "2021-03-05T00:00:01",
                                     "2022-01-01T00:00:00"}) {
                q.prepare(
                    QStringLiteral("INSERT INTO logdata (id, date, type, channel) VALUES (1, ?, ?, 0)"));
                q.addBindValue(QString::fromLatin1(date));
                q.addBindValue(int(EventCode::ConnectionLost));
                QVERIFY(q.exec());
            }
            QVERIFY(q.exec(SettingDialog::cleanStatement(QDateTime(QDate(2021, 3, 5), QTime(0, 0)))));
            QVERIFY(q.exec(QStringLiteral("SELECT date FROM logdata ORDER BY date")));
            QStringList left;
            while (q.next())
                left << q.value(0).toString();
            // "<=" removes the row at exactly midnight. Comparing as text works because ISO
            // strings of equal length sort in time order.
            QCOMPARE(left, texts({"2021-03-05T00:00:01", "2022-01-01T00:00:00"}));
        }
        QSqlDatabase::removeDatabase(name);
    }

    void cleanFlow_cancelInCalendar_sendsNothing()
    {
        SettingDialog d;
        QSignalSpy spy(&d, &SettingDialog::signalTest);
        ModalDriver driver({[](QWidget *w) {
            QVERIFY(qobject_cast<CalendarClean *>(w));
            // The calendar dialog is shown without the context-help title button.
            QVERIFY(!(w->windowFlags() & Qt::WindowContextHelpButtonHint));
            // Rejecting the calendar ends the flow, so no statement is sent through signalTest.
            static_cast<QDialog *>(w)->reject();
        }});
        child<QToolButton>(&d, "toolButton_CleanDatabase")->click();
        QVERIFY(driver.finished());
        QCOMPARE(spy.count(), 0);
    }

    // OK in the date dialog, Cancel in the question: the date dialog comes back with
    // the same choice; OK and OK then send exactly one statement.
    void cleanFlow_questionThenStatement()
    {
        SettingDialog d;
        QSignalSpy spy(&d, &SettingDialog::signalTest);
        const QDate day(2021, 3, 5);
        QString question;
        QDate shownAgain;
        // Selects 5 March 2021 at midnight in the calendar and presses its OK.
        auto pickDate = [&](QWidget *w) {
            auto *cal = qobject_cast<CalendarClean *>(w);
            QVERIFY(cal);
            cal->findChild<QCalendarWidget *>(QStringLiteral("calendarWidget"))->setSelectedDate(day);
            cal->findChild<QTimeEdit *>(QStringLiteral("timeEdit"))->setTime(QTime(0, 0));
            cal->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
        };
        // Makes a callback that checks the question box, records its text and presses the given
        // button. button is captured by value because answer returns before the callback runs.
        auto answer = [&](QMessageBox::StandardButton button) {
            return [&, button](QWidget *w) {
                auto *box = qobject_cast<QMessageBox *>(w);
                QVERIFY(box);
                QCOMPARE(box->windowTitle(), QStringLiteral("Clean database"));
                QVERIFY(box->windowFlags() & Qt::WindowStaysOnTopHint);
                question = box->text();
                box->button(button)->click();
            };
        };
        // Four windows in order: the calendar, the question cancelled, the calendar again
        // recording its preselected date, and the question accepted.
        ModalDriver driver({pickDate, answer(QMessageBox::Cancel),
                            [&](QWidget *w) {
                                auto *cal = qobject_cast<CalendarClean *>(w);
                                QVERIFY(cal);
                                shownAgain = cal->findChild<QCalendarWidget *>()->selectedDate();
                                cal->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
                            },
                            answer(QMessageBox::Ok)});
        child<QToolButton>(&d, "toolButton_CleanDatabase")->click();
        QVERIFY(driver.finished());
        // The reopened calendar keeps the date picked the first time.
        QCOMPARE(shownAgain, day);
        QCOMPARE(question, SettingDialog::cleanQuestion(QDateTime(day, QTime(0, 0))));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(),
                 QStringLiteral("DELETE FROM logdata where date <= '2021-03-05T00:00:00' "));
        // The calendar dialog stays held on the dialog after the flow, keeping the date and time
        // chosen in it.
        QVERIFY(d.calendarClean);
        QCOMPARE(d.calendarClean->dateTime, QDateTime(day, QTime(0, 0)));
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every slot. The moc include
// is required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestSettingDialog)
#include "tst_settingdialog.moc"
