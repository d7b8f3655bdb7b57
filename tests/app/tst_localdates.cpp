// Dates the operator reads, in English, Ukrainian and Russian (the language
// installed the way main installs it): the History page's date range and its
// calendar, the clean-up calendar, the electricity meter's dates, the device
// windows' event lines and the XEL-08's computer clock follow the language;
// what is stored, sent to the database or written to the live log keeps its
// fixed formats.
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include "app/stationtranslations.h"
#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "forms/calendarclean.h"
#include "snmp/basedevice.h"
#include "history/devicetab.h"
#include "store/eventbatch.h"
#include "store/storerows.h"
#include "xel/xelform.h"
#include "xel/xelform_ui.h"

namespace {

const QDate day(2026, 12, 15);
const QTime noon(12, 34, 56);

// Words of the other language's script: Latin letters where the language is
// Ukrainian or Russian, Cyrillic ones where it is English.
QString foreignWords(const QString &text, int language)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]+"));
    static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]+"));
    const QRegularExpressionMatch m = (language == 0 ? cyrillic : latin).match(text);
    return m.hasMatch() ? m.captured(0) : QString();
}

// The month shown in a calendar's navigation bar and its seven weekday headings.
QStringList calendarWords(QCalendarWidget *calendar)
{
    calendar->setSelectedDate(day);
    calendar->setCurrentPage(day.year(), day.month());
    QStringList words;
    if (auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton")))
        words << month->text();
    if (auto *view = calendar->findChild<QTableView *>()) {
        int first = 0;
        if (calendar->verticalHeaderFormat() != QCalendarWidget::NoVerticalHeader)
            first = 1; // the week numbers' column
        for (int column = first; column < first + 7; ++column)
            words << view->model()->index(0, column).data(Qt::DisplayRole).toString();
    }
    return words;
}

} // namespace

class tst_LocalDates : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void datesShown_data();
    void datesShown();

private:
    QTranslator m_toolkit;
    QTranslator m_program;
};

void tst_LocalDates::init()
{
    qRegisterMetaType<GatewayDesc *>("GatewayDesc*");
}

void tst_LocalDates::cleanup()
{
    QCoreApplication::removeTranslator(&m_program);
    QCoreApplication::removeTranslator(&m_toolkit);
}

void tst_LocalDates::datesShown_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("dateText"); // the short date of 15 December 2026 in a date field; empty: English
    QTest::addColumn<QString>("monthName");
    QTest::newRow("English") << 0 << QString() << QString();
    QTest::newRow("Ukrainian") << 1 << QStringLiteral("15.12.2026") << QStringLiteral("грудень");
    QTest::newRow("Russian") << 2 << QStringLiteral("15.12.2026") << QStringLiteral("декабрь");
}

void tst_LocalDates::datesShown()
{
    QFETCH(int, language);
    QFETCH(QString, dateText);
    QFETCH(QString, monthName);
    StationTranslations::install(language, m_toolkit, m_program);
    const QLocale locale;
    const QLocale::Language spoken = language == 1 ? QLocale::Ukrainian : language == 2 ? QLocale::Russian : QLocale::English;
    QCOMPARE(locale.language() == QLocale::C ? QLocale::English : locale.language(), spoken);
    QStringList faults;
    const auto check = [&](const QString &where, const QString &text) {
        const QString foreign = foreignWords(text, language);
        if (!foreign.isEmpty())
            faults << QStringLiteral("%1 \"%2\": \"%3\"").arg(where, text, foreign);
    };

    // The History page: its date range, with the time to the second, and the
    // calendar each field pops up.
    {
        DeviceTab tab;
        for (const char *name : {"dateTimeEdit", "dateTimeEdit_2"}) {
            auto *edit = tab.findChild<QDateTimeEdit *>(QLatin1String(name));
            QVERIFY(edit);
            edit->setDateTime(QDateTime(day, noon));
            check(QLatin1String(name), edit->text());
            QVERIFY2(edit->text().endsWith(QLatin1String(" 12:34:56")), qPrintable(edit->text()));
            if (!dateText.isEmpty())
                QCOMPARE(edit->text(), dateText + QLatin1String(" 12:34:56"));
            QVERIFY(edit->calendarPopup());
            for (const QString &word : calendarWords(edit->calendarWidget()))
                check(QLatin1String(name) + QLatin1String(" calendar"), word);
            if (!monthName.isEmpty())
                QCOMPARE(calendarWords(edit->calendarWidget()).value(0).toLower(), monthName);
        }
    }
    // The clean-up calendar and its time.
    {
        CalendarClean dialog;
        auto *calendar = dialog.findChild<QCalendarWidget *>();
        QVERIFY(calendar);
        const QStringList words = calendarWords(calendar);
        QCOMPARE(words.size(), 8);
        for (const QString &word : words)
            check(QStringLiteral("clean-up calendar"), word);
        if (!monthName.isEmpty())
            QCOMPARE(words.value(0).toLower(), monthName);
        auto *time = dialog.findChild<QTimeEdit *>();
        QVERIFY(time);
        QCOMPARE(time->locale().language(), locale.language());
    }
    // The electricity meter's dates and the computer's clock of a XEL-08 form.
    {
        GatewayDesc node;
        node.type = GatewayDesc::Xel;
        node.name = QStringLiteral("XEL_1");
        XelDesc record;
        node.xelDesc = &record;
        XelForm form(&node);
        form.show();
        QVERIFY(form.widgetsBuilt());
        for (QDateEdit *edit : {form.ui()->dateEdit, form.ui()->dateEdit_2}) {
            edit->setDate(day);
            check(edit->objectName(), edit->text());
            if (!dateText.isEmpty())
                QCOMPARE(edit->text(), dateText);
            for (const QString &word : calendarWords(edit->calendarWidget()))
                check(edit->objectName() + QLatin1String(" calendar"), word);
        }
        // Its own short date, as the device windows' event lines show it.
        const QString clock = XelForm::computerTimeText(QDateTime(day, QTime(23, 59, 59)));
        check(QStringLiteral("computer time"), clock);
        QVERIFY2(clock.startsWith(QLatin1String("23:59:59 (") + locale.toString(day, QLocale::ShortFormat) + QLatin1Char(')')),
                 qPrintable(clock));
        if (!dateText.isEmpty())
            QVERIFY2(clock.contains(QLatin1String("15.12.")), qPrintable(clock));
    }
    // The start of every event line in a device window.
    const QString prefix = BaseDevice::eventPrefix();
    check(QStringLiteral("event line"), prefix);
    QVERIFY2(QRegularExpression(QStringLiteral(" \\d\\d:\\d\\d:\\d\\d $")).match(prefix).hasMatch(), qPrintable(prefix));
    if (!dateText.isEmpty())
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d{2,4} ")).match(prefix).hasMatch(), qPrintable(prefix));

    // What is stored and logged keeps its fixed formats in every language.
    const QDateTime at(day, noon);
    const SqlStatement history = HistoryQuery::build(at, at.addSecs(3600), HistoryQuery::AllKind, {}, 0, true);
    QCOMPARE(history.values.value(0).toString(), QStringLiteral("2026-12-15T12:34:56"));
    QCOMPARE(history.values.value(1).toString(), QStringLiteral("2026-12-15T13:34:56"));
    QCOMPARE(StoreMaintenance::cleanupStatement(at).values.value(0).toString(), QStringLiteral("2026-12-15T12:34:56"));
    EventBatch batch(nullptr, nullptr);
    QCOMPARE(batch.logTime(at), QStringLiteral("<15.12.2026 12:34:56> "));
    QCOMPARE(batch.storeTime(at), QStringLiteral("2026-12-15T12:34:56"));

    for (const QString &fault : std::as_const(faults))
        qInfo().noquote() << fault;
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 dates in another language").arg(faults.size())));
}

QTEST_MAIN(tst_LocalDates)
#include "tst_localdates.moc"
