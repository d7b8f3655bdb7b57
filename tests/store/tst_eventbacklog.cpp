// The compact form of the events kept while the database refuses them: what
// goes in comes out in its order, also after the newest were dropped at the
// bound and newer ones were kept behind the rest.
#include <QTest>

#include "store/eventbacklog.h"

namespace {

// Rows first .. first + count - 1 as the event sink sends a burst: ten events
// a second share their date.
SqlStatement burst(int first, int count)
{
    QList<EventRow> rows;
    for (int i = first; i < first + count; ++i)
        rows.append(EventRow{i % 40,
            QStringLiteral("2024-05-01T12:%1:%2")
                .arg(i / 600 % 60, 2, 10, QLatin1Char('0'))
                .arg(i / 10 % 60, 2, 10, QLatin1Char('0')),
            6, i});
    const QList<SqlStatement> statements = eventInsertStatements(rows);
    SqlStatement all{eventRowsInsertText(int(rows.size())), {}};
    for (const SqlStatement &s : statements)
        all.values += s.values;
    return all;
}

// Every event of the backlog, oldest first: "id|date|type|channel", or the
// values of a statement kept as it came.
QStringList contents(const EventBacklog &backlog)
{
    QStringList out;
    for (const EventBacklog::Part &part : backlog.parts()) {
        if (part.rows == 0) {
            QStringList values;
            for (const QVariant &v : part.statement.values)
                values << v.toString();
            out << QStringLiteral("statement ") + values.join(QLatin1Char('|'));
            continue;
        }
        EventBacklog::Reader reader(part);
        EventBacklog::Row row;
        while (reader.next(&row))
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(row.id)
                       .arg(QString::fromUtf8(row.date, row.dateSize))
                       .arg(row.type)
                       .arg(row.channel);
    }
    return out;
}

QStringList expectedRows(int first, int count)
{
    QStringList out;
    const SqlStatement s = burst(first, count);
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(s.values.at(4 * i).toString(), s.values.at(4 * i + 1).toString(),
                       s.values.at(4 * i + 2).toString(), s.values.at(4 * i + 3).toString());
    return out;
}

} // namespace

class TestEventBacklog : public QObject
{
    Q_OBJECT
private slots:
    void keptInOrderAfterTheNewestAreDropped_data();
    void keptInOrderAfterTheNewestAreDropped();
    void roomIsHeldEventByEvent();
};

void TestEventBacklog::keptInOrderAfterTheNewestAreDropped_data()
{
    QTest::addColumn<int>("kept"); // rows kept first, in bursts of 777
    QTest::addColumn<bool>("statement"); // a statement of another kind after the first burst
    QTest::addColumn<int>("dropped");
    const int part = EventBacklog::partRows;
    QTest::newRow("inside the newest part") << part + 1234 << false << 5;
    QTest::newRow("inside a run of one date") << 3005 << false << 3;
    QTest::newRow("where a date's run begins") << 3005 << false << 5;
    QTest::newRow("the newest part whole") << 2 * part << false << part;
    QTest::newRow("across parts") << 2 * part + 10 << false << part + 17;
    QTest::newRow("a statement kept whole in the middle") << 1500 << true << 1500 - 777;
    QTest::newRow("everything") << 1500 << false << 1500;
}

void TestEventBacklog::keptInOrderAfterTheNewestAreDropped()
{
    QFETCH(int, kept);
    QFETCH(bool, statement);
    QFETCH(int, dropped);
    EventBacklog backlog;
    QStringList expected;
    const SqlStatement other{
        QStringLiteral("UPDATE initdata SET name = ? WHERE id = ?;"), {QStringLiteral("a"), 3}};
    for (int first = 0; first < kept; first += 777) {
        const int count = qMin(777, kept - first);
        QCOMPARE(backlog.append(burst(first, count)), qint64(0));
        expected << expectedRows(first, count);
        if (statement && first == 0) {
            backlog.append(other);
            expected << QStringLiteral("statement a|3");
        }
    }
    QCOMPARE(backlog.events(), qint64(expected.size()));
    QCOMPARE(backlog.dropNewest(dropped), qint64(dropped));
    expected = expected.mid(0, expected.size() - dropped);
    QCOMPARE(backlog.events(), qint64(expected.size()));
    QCOMPARE(contents(backlog), expected);
    // Newer events behind what is left: the first shares its date with the
    // newest kept row, the others follow.
    QCOMPARE(backlog.append(burst(kept - dropped, 30)), qint64(0));
    expected << expectedRows(kept - dropped, 30);
    QCOMPARE(backlog.events(), qint64(expected.size()));
    QCOMPARE(contents(backlog), expected);
}

// The room left at the bound takes the oldest rows of an insert; a statement of
// another kind that does not fit is not kept.
void TestEventBacklog::roomIsHeldEventByEvent()
{
    EventBacklog backlog;
    QCOMPARE(backlog.append(burst(0, 32), 20), qint64(12));
    QCOMPARE(
        backlog.append(eventInsertStatement(1, QStringLiteral("2024-05-01T12:00:00"), 6, 99), 0), qint64(1));
    const SqlStatement twoRows{
        QStringLiteral("INSERT INTO logdata(id, date, type, channel) VALUES (?, ?, ?, ?), (?, ?, ?, ?);"),
        {1, QStringLiteral("d"), 6, 1, 2, QStringLiteral("d"), 6, 2}};
    QCOMPARE(backlog.append(twoRows, 1), qint64(2));
    QCOMPARE(backlog.events(), qint64(20));
    QCOMPARE(contents(backlog), expectedRows(0, 20));
    QCOMPARE(backlog.append(twoRows, 2), qint64(0));
    QCOMPARE(backlog.events(), qint64(22));
    backlog.clear();
    QCOMPARE(backlog.events(), qint64(0));
    QVERIFY(backlog.isEmpty());
}

QTEST_GUILESS_MAIN(TestEventBacklog)
#include "tst_eventbacklog.moc"
