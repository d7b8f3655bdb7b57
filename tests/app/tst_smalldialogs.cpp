/*
 * Checks three small dialogs from outside: the about box, the language dialog and the clean-up
 * date dialog. Each slot builds its dialog anew and finds its child widgets by object name. It
 * reads titles, texts, sizes and buttons, then clicks a button and checks what the dialog kept:
 * its visibility, its result, a stored setting or a date and time.
 */
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include "app/about.h"
#include "forms/calendarclean.h"
#include "app/languagechange.h"

// The about box, the language dialog and the clean-up date dialog.
class TestSmallDialogs : public QObject
{
    Q_OBJECT

private slots:
    // The about box's fixed content: the version line, a bold "Support:" heading, three non-empty
    // lines, a lone OK button, and a vertical stretch of 1 on the group box.
    void about_texts()
    {
        About box;
        QCOMPARE(box.objectName(), QStringLiteral("About"));
        QCOMPARE(box.windowTitle(), QStringLiteral("About XEL Dozidez"));
        QCOMPARE(box.font().pointSize(), 10);
        auto *version = box.findChild<QLabel *>(QStringLiteral("label"));
        QVERIFY(version);
        QCOMPARE(version->text(), QStringLiteral("XEL Dozidez Program ver. 2.2.4.6"));
        auto *heading = box.findChild<QLabel *>(QStringLiteral("label_4"));
        QVERIFY(heading);
        QCOMPARE(heading->text(), QStringLiteral("Support:"));
        QVERIFY(heading->font().bold());
        // Each line only has to be non-empty; QVERIFY2 reports the name of the one that fails.
        for (const char *name : {"label_3", "label_5", "label_6"}) {
            auto *line = box.findChild<QLabel *>(QLatin1String(name));
            QVERIFY2(line && !line->text().isEmpty(), name);
        }
        auto *buttons = box.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QVERIFY(buttons);
        QCOMPARE(buttons->standardButtons(), QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
        QCOMPARE(box.findChild<QGroupBox *>(QStringLiteral("groupBox"))->sizePolicy().verticalStretch(), 1);
    }

    // OK only hides the box; extra height goes to the group box.
    void about_okHidesAndGrowsGroup()
    {
        About box;
        // A known first size, so that the later resize to 400 px high has spare height to hand
        // out.
        box.resize(384, 222);
        box.show();
        // Geometry is only real once the window is exposed; measuring earlier would read sizes the
        // layout has not yet applied.
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        auto *group = box.findChild<QGroupBox *>(QStringLiteral("groupBox"));
        auto *buttons = box.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        const int groupBefore = group->height();
        const int buttonsBefore = buttons->height();
        box.resize(384, 400);
        // QTRY_VERIFY waits, because the layout takes the new size through the event loop; the
        // buttons keep their height, so the group box took all of it.
        QTRY_VERIFY(group->height() > groupBefore);
        QCOMPARE(buttons->height(), buttonsBefore);
        buttons->button(QDialogButtonBox::Ok)->click();
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), int(QDialog::Accepted));
    }

    // The language choice is shown but fixed: with language 2 stored, English is still checked and
    // both radio buttons are disabled.
    void language_fixedChoice()
    {
        QTemporaryDir dir;
        // Points user-scope native settings at the temporary folder, so the value written below
        // and read back is kept there.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
        {
            QSettings s(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"));
            s.setValue(QStringLiteral("MainWindow/language"), 2);
        }
        // OK and Cancel are each tried on a fresh dialog.
        for (auto button : {QDialogButtonBox::Ok, QDialogButtonBox::Cancel}) {
            LanguageChange d;
            QCOMPARE(d.objectName(), QStringLiteral("LanguageChange"));
            QCOMPARE(d.windowTitle(), QStringLiteral("Changing the language"));
            QCOMPARE(d.minimumSize(), QSize(253, 209));
            QCOMPARE(d.maximumSize(), QSize(253, 209));
            QVERIFY(!d.isSizeGripEnabled());
            auto *english = d.findChild<QRadioButton *>(QStringLiteral("radioButton"));
            auto *russian = d.findChild<QRadioButton *>(QStringLiteral("radioButton_2"));
            QVERIFY(english && russian);
            QCOMPARE(english->text(), QStringLiteral("English"));
            QCOMPARE(russian->text(), QString::fromUtf8("Русский"));
            QVERIFY(english->isChecked());
            QVERIFY(!russian->isChecked());
            QVERIFY(!english->isEnabled());
            QVERIFY(!russian->isEnabled());
            d.show();
            d.findChild<QDialogButtonBox *>()->button(button)->click();
            QVERIFY(!d.isVisible());
            QSettings s(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"));
            // Still 2 after either button: the English choice shown is never written back.
            QCOMPARE(s.value(QStringLiteral("MainWindow/language")).toInt(), 2);
        }
    }

    // dateTime stays null until OK; OK joins the calendar's date and the time edit's time into one
    // local date and time.
    void calendar_okTakesDateAndTime()
    {
        CalendarClean d;
        QCOMPARE(d.objectName(), QStringLiteral("CalendarClean"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Clean database"));
        QCOMPARE(d.minimumSize(), QSize(326, 335));
        QCOMPARE(d.maximumSize(), QSize(326, 335));
        QVERIFY(d.dateTime.isNull());
        auto *group = d.findChild<QGroupBox *>(QStringLiteral("groupBox"));
        QVERIFY(group);
        QCOMPARE(group->title(), QStringLiteral("Delete to"));
        auto *calendar = d.findChild<QCalendarWidget *>(QStringLiteral("calendarWidget"));
        auto *time = d.findChild<QTimeEdit *>(QStringLiteral("timeEdit"));
        QVERIFY(calendar && time);
        // The dialog opens on today at midnight.
        QCOMPARE(calendar->selectedDate(), QDate::currentDate());
        QCOMPARE(time->time(), QTime(0, 0));

        // A leap day, 29 February 2020, at 18:45, must come through unchanged.
        calendar->setSelectedDate(QDate(2020, 2, 29));
        time->setTime(QTime(18, 45));
        auto *buttons = d.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        // Cancel comes first: even with a date and time set, it must leave dateTime null.
        buttons->button(QDialogButtonBox::Cancel)->click();
        QVERIFY(d.dateTime.isNull());
        buttons->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.dateTime, QDateTime(QDate(2020, 2, 29), QTime(18, 45)));
        QCOMPARE(d.dateTime.timeSpec(), Qt::LocalTime);
    }
};

// QTEST_MAIN creates the QApplication that the widgets need and runs every private slot.
QTEST_MAIN(TestSmallDialogs)
#include "tst_smalldialogs.moc"
