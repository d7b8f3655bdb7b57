// The write-ahead log's size budget of the database thread, by its
// arithmetic alone: commits of events are played against it as the thread
// makes them (an insert of at most 32 rows at a time, a commit when the queue
// has run empty or the budget asks for one), with a log whose frames the test
// counts itself. No thread, no connection, no disk.
#include <QTest>

#include <algorithm>

#include "store/walbudget.h"

namespace {

constexpr qint64 pageBytes = 4096;
constexpr qint64 frameBytes = pageBytes + 24;
constexpr qint64 logHeaderBytes = 32;

// The log as the engine would write it, and the thread's side of the budget.
class Log
{
public:
    Log(qint64 limit, int eventBytes) : m_budget(limit), m_eventBytes(eventBytes)
    {
        m_budget.setFrameBytes(frameBytes);
    }

    WalBudget &budget() { return m_budget; }
    qint64 size() const { return m_frames == 0 ? 0 : logHeaderBytes + m_frames * frameBytes; }
    qint64 largest() const { return m_largest; }
    int truncations() const { return m_truncations; }
    int commits() const { return m_commits; }
    // While a reader holds the log, a truncation leaves it as it is.
    void setReader(bool reading) { m_reader = reading; }

    // A burst of `events` events, 32 rows an insert; committed at its end.
    void burst(qint64 events)
    {
        for (qint64 left = events; left > 0; left -= 32) {
            m_uncommitted += std::min<qint64>(32, left);
            if (m_budget.wouldPassLimit(m_uncommitted))
                commit();
        }
        commit();
    }

    void commit()
    {
        if (m_uncommitted == 0)
            return;
        // The rows' pages, and two above them (the tree's inner pages, page 1).
        m_frames += (m_uncommitted * m_eventBytes + pageBytes - 1) / pageBytes + 2;
        m_budget.framesAfterCommit(int(m_frames));
        m_largest = std::max(m_largest, size());
        ++m_commits;
        if (m_budget.committed(size(), m_uncommitted))
            truncate();
        m_uncommitted = 0;
    }

private:
    void truncate()
    {
        ++m_truncations;
        m_budget.setHeld(m_reader);
        if (m_reader)
            return;
        m_frames = 0;
        m_budget.emptied();
    }

    WalBudget m_budget;
    int m_eventBytes;
    qint64 m_uncommitted = 0;
    qint64 m_frames = 0;
    qint64 m_largest = 0;
    int m_truncations = 0;
    int m_commits = 0;
    bool m_reader = false;
};

} // namespace

class TestWalBudget : public QObject
{
    Q_OBJECT
private slots:
    void theLogStaysWithinItsLimit_data();
    void theLogStaysWithinItsLimit();
    void aLogLeftBehindIsTruncatedAtTheFirstCommit();
    void aReaderLetsTheLogGrowUntilItGoes();
    void aSmallLogHeldIsTriedAgainAtTheNextCommit();
    void withoutALimitNothingIsTruncated();
    void aLogBegunAgainCountsItsFramesAnew();
};

void TestWalBudget::theLogStaysWithinItsLimit_data()
{
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<int>("eventBytes");
    QTest::addColumn<QList<qint64>>("bursts"); // events per commit, played in turn
    QTest::addColumn<int>("rounds");
    QTest::newRow("20 events a second for an hour") << qint64(4 << 20) << 60 << QList<qint64>{20} << 3600;
    QTest::newRow("1,000 a second, now and then a burst of 100,000")
        << qint64(4 << 20) << 60 << QList<qint64>{1000, 1000, 1000, 100000, 1000} << 200;
    QTest::newRow("a burst of a million at once") << qint64(4 << 20) << 60 << QList<qint64>{1000000} << 2;
    QTest::newRow("large events, a small limit") << qint64(256 << 10) << 500 << QList<qint64>{7, 3000, 50} << 300;
    QTest::newRow("ten times the limit's size") << qint64(40 << 20) << 60 << QList<qint64>{5000, 400000} << 100;
}

// Whatever comes, the log is never longer than its limit after a commit (what
// a kill at that moment leaves), and its room is used.
void TestWalBudget::theLogStaysWithinItsLimit()
{
    QFETCH(qint64, limit);
    QFETCH(int, eventBytes);
    QFETCH(QList<qint64>, bursts);
    QFETCH(int, rounds);
    Log log(limit, eventBytes);
    qint64 events = 0;
    for (int round = 0; round < rounds; ++round)
        for (qint64 burst : bursts) {
            log.burst(burst);
            events += burst;
            QVERIFY2(log.largest() <= limit, qPrintable(QStringLiteral("%1 bytes after %2 events, limit %3")
                                                            .arg(log.largest()).arg(events).arg(limit)));
        }
    QCOMPARE(log.budget().largestBytes(), log.largest());
    // The room is used: the log comes near its limit before it is truncated.
    QVERIFY2(log.largest() > limit / 2, qPrintable(QString::number(log.largest())));
}

// A log left by a run that was killed (up to the limit) is truncated at the
// first commit, whatever its size; after it, small commits leave it be.
void TestWalBudget::aLogLeftBehindIsTruncatedAtTheFirstCommit()
{
    WalBudget budget;
    budget.setFrameBytes(frameBytes);
    budget.framesAfterCommit(3);
    QVERIFY(budget.committed(logHeaderBytes + 3 * frameBytes, 1));
    budget.emptied();
    budget.framesAfterCommit(3);
    QVERIFY(!budget.committed(logHeaderBytes + 3 * frameBytes, 1));
}

// A reader (another program, the full check, a copy) keeps a truncation from
// emptying the log: the commits go on at their pace (none is made early for
// the budget's sake), the log grows meanwhile, and the first commit once the
// reader has gone truncates it.
void TestWalBudget::aReaderLetsTheLogGrowUntilItGoes()
{
    const qint64 limit = 1 << 20;
    Log log(limit, 60);
    log.burst(100); // the first commit
    log.setReader(true);
    // Until a truncation meets the reader, the budget works as usual.
    for (int second = 0; second < 100 && !log.budget().held(); ++second)
        log.burst(1000);
    QVERIFY(log.budget().held());
    const int commits = log.commits();
    for (int second = 0; second < 300; ++second)
        log.burst(1000);
    QVERIFY(log.budget().held());
    QCOMPARE(log.commits(), commits + 300); // one a second, none early
    QVERIFY2(log.size() > 10 * limit, qPrintable(QString::number(log.size())));
    QCOMPARE(log.budget().msToRetry(1000), -1); // no truncation was tried on the engine
    log.setReader(false);
    const int before = log.truncations();
    log.burst(1000);
    QCOMPARE(log.truncations(), before + 1);
    QVERIFY(!log.budget().held());
    QCOMPARE(log.size(), qint64(0));
    for (int second = 0; second < 100; ++second)
        log.burst(1000);
    QVERIFY2(log.size() <= limit, qPrintable(QString::number(log.size())));
}

// A reader met at the first commit holds a log far below its limit: the next
// commits try the truncation again all the same (else, with no commit due,
// the thread would try it at once, again and again), and the first one after
// the reader has gone empties the log.
void TestWalBudget::aSmallLogHeldIsTriedAgainAtTheNextCommit()
{
    const qint64 limit = 1 << 20;
    Log log(limit, 60);
    log.setReader(true);
    log.burst(100); // the first commit
    QCOMPARE(log.truncations(), 1);
    QVERIFY(log.budget().held());
    log.burst(100);
    QCOMPARE(log.truncations(), 2);
    QVERIFY(log.budget().held());
    log.setReader(false);
    log.burst(100);
    QCOMPARE(log.truncations(), 3);
    QVERIFY(!log.budget().held());
    QCOMPARE(log.size(), qint64(0));
    QVERIFY(log.largest() < limit / 8);
}

void TestWalBudget::withoutALimitNothingIsTruncated()
{
    Log log(0, 60);
    for (int second = 0; second < 100; ++second)
        log.burst(10000);
    QCOMPARE(log.truncations(), 0);
    QCOMPARE(log.commits(), 100);
    QCOMPARE(log.budget().largestBytes(), qint64(0)); // not measured
}

// The engine tells the frames in the log after each commit; a commit that
// begins the log again from its start (a checkpoint of another connection
// copied all of it) has written all the frames it tells. Once the room left
// is less than the largest commit of late, that commit truncates the log.
void TestWalBudget::aLogBegunAgainCountsItsFramesAnew()
{
    const qint64 limit = 1 << 20;
    const qint64 room = limit - limit / 8;
    WalBudget budget(limit);
    budget.setFrameBytes(frameBytes);
    budget.framesAfterCommit(1);
    QVERIFY(budget.committed(logHeaderBytes + frameBytes, 0)); // the first commit, without events
    budget.emptied();
    // Commits of 40 frames, the log begun again at the fourth.
    const int told[] = {40, 80, 120, 40, 80};
    for (int frames : told) {
        budget.framesAfterCommit(frames);
        QVERIFY(!budget.committed(logHeaderBytes + frames * frameBytes, 100));
    }
    int frames = 80;
    bool truncated = false;
    for (int i = 0; i < 100 && !truncated; ++i) {
        frames += 40;
        budget.framesAfterCommit(frames);
        truncated = budget.committed(logHeaderBytes + frames * frameBytes, 100);
    }
    QVERIFY(truncated);
    QVERIFY(logHeaderBytes + (frames + 40) * frameBytes > room);
    QVERIFY(logHeaderBytes + frames * frameBytes <= room);
    // What an event took of late (40 frames for 100 events): a transaction is
    // committed early once its events would not fit the room left.
    budget.emptied();
    const qint64 perEvent = 40 * frameBytes / 100;
    QVERIFY(!budget.wouldPassLimit(room / perEvent - 33));
    QVERIFY(budget.wouldPassLimit(room / perEvent - 31));
    budget.setHeld(true);
    QVERIFY(!budget.wouldPassLimit(room / perEvent));
}

QTEST_GUILESS_MAIN(TestWalBudget)
#include "tst_walbudget.moc"
