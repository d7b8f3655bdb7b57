// A device form's own log and its view: the lines of a batch (a delivery turn
// of a storm of traps) reach the view in one edit of its document once the
// event loop turns, however many they are; outside a batch each line shows at
// once. Either way the view ends with the lines the log keeps.
#include <QSignalSpy>
#include <QTest>

#include <QTextDocument>
#include <QTextEdit>

#include "forms/formlog.h"

class TestFormLog : public QObject
{
    Q_OBJECT
private slots:
    void linesOfABatch_data();
    void linesOfABatch();
    void batchThenViewChanges();
};

void TestFormLog::linesOfABatch_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<int>("edits"); // edits of the document the lines cause
    QTest::newRow("one line") << 1 << false << 1;
    QTest::newRow("lines one by one") << 40 << false << 40;
    QTest::newRow("a batch") << 40 << true << 1;
    // Beyond the lines kept: the view drops the oldest once, in one more edit.
    QTest::newRow("a batch of ten times the lines kept") << 10 * FormLog::Lines << true << 2;
}

void TestFormLog::linesOfABatch()
{
    QFETCH(int, lines);
    QFETCH(bool, batch);
    QFETCH(int, edits);
    QTextEdit view;
    FormLog log;
    log.append(QStringLiteral("before"));
    log.setView(&view);
    QSignalSpy changes(view.document(), &QTextDocument::contentsChange);

    if (batch)
        FormLog::beginBatch();
    for (int i = 0; i < lines; ++i)
        log.append(QStringLiteral("line %1").arg(i));
    if (batch) {
        FormLog::endBatch();
        QVERIFY(!FormLog::inBatch());
        // Nothing reaches the view before the event loop turns.
        QCOMPARE(changes.size(), 0);
        QCOMPARE(view.toPlainText(), QStringLiteral("before"));
        QTRY_COMPARE(log.unshownLines(), 0);
    }
    QCOMPARE(changes.size(), edits);
    QCOMPARE(view.toPlainText().split(QLatin1Char('\n')), log.lines());
    QCOMPARE(log.lines().last(), QStringLiteral("line %1").arg(lines - 1));
}

// A line added after a batch, before its lines were shown, goes behind them; a
// view given meanwhile shows every line kept, once.
void TestFormLog::batchThenViewChanges()
{
    auto *first = new QTextEdit;
    QTextEdit second;
    FormLog log;
    log.setView(first);
    FormLog::beginBatch();
    log.append(QStringLiteral("a"));
    FormLog::endBatch();
    log.append(QStringLiteral("b"));
    QCOMPARE(log.unshownLines(), 2);
    QTRY_COMPARE(first->toPlainText(), QStringLiteral("a\nb"));

    FormLog::beginBatch();
    log.append(QStringLiteral("c"));
    FormLog::endBatch();
    delete first; // the form's page closed before the lines showed
    log.setView(&second);
    QCOMPARE(second.toPlainText(), QStringLiteral("a\nb\nc"));
    log.append(QStringLiteral("d")); // outside a batch: at once
    QCOMPARE(second.toPlainText(), QStringLiteral("a\nb\nc\nd"));
    QTest::qWait(0);
    QCOMPARE(second.toPlainText(), QStringLiteral("a\nb\nc\nd"));
}

QTEST_MAIN(TestFormLog)
#include "tst_formlog.moc"
