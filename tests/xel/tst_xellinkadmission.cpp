#include <QHash>
#include <QTest>

#include <functional>
#include <map>

#include "xel/xellinkadmission.h"

// Which connections of the XEL-08 link are asked, wait or are closed before they
// have told their identity: sources by IPv4 address and IPv6 /64, the turns of
// one source, the bound on all of them and who gives way at it, and floods of
// silent connections played against a controller calling from elsewhere on a
// simulated clock.
class tst_XelLinkAdmission : public QObject
{
    Q_OBJECT
private slots:
    void sourceKey_data();
    void sourceKey();
    void oneSourceTakesTurns();
    void atTheBoundTheLargestGivesWay();
    void controllerIsAskedWhateverTheFlood_data();
    void controllerIsAskedWhateverTheFlood();
};

void tst_XelLinkAdmission::sourceKey_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("source");
    QTest::newRow("IPv4") << "10.1.2.3" << "10.1.2.3";
    QTest::newRow("IPv4 loopback") << "127.0.3.200" << "127.0.3.200";
    QTest::newRow("IPv4-mapped IPv6") << "::ffff:10.1.2.3" << "10.1.2.3";
    QTest::newRow("IPv6") << "2001:db8:1:2:aaaa:bbbb:cccc:dddd" << "2001:db8:1:2::/64";
    QTest::newRow("IPv6, same /64") << "2001:db8:1:2::1" << "2001:db8:1:2::/64";
    QTest::newRow("IPv6, next /64") << "2001:db8:1:3::1" << "2001:db8:1:3::/64";
    QTest::newRow("IPv6 loopback") << "::1" << "::/64";
    QTest::newRow("IPv6 link-local with scope") << "fe80::1:2%lo" << "fe80::/64";
}

void tst_XelLinkAdmission::sourceKey()
{
    QFETCH(QString, peer);
    QFETCH(QString, source);
    QCOMPARE(XelLinkAdmission::sourceKey(QHostAddress(peer)), source);
}

// Four asked at a time, sixteen more waiting in the order they came, the rest
// closed; a place that comes free goes to the source's oldest waiting one.
void tst_XelLinkAdmission::oneSourceTakesTurns()
{
    XelLinkAdmission a;
    const QString s = QStringLiteral("10.0.0.9");
    for (quint64 id = 1; id <= 4; ++id)
        QCOMPARE(a.arrive(id, s).verdict, XelLinkAdmission::Ask);
    for (quint64 id = 5; id <= 20; ++id)
        QCOMPARE(a.arrive(id, s).verdict, XelLinkAdmission::Wait);
    const XelLinkAdmission::Decision refused = a.arrive(21, s);
    QCOMPARE(refused.verdict, XelLinkAdmission::Refuse);
    QCOMPARE(refused.evicted, quint64(0));
    QCOMPARE(a.askedFrom(s), 4);
    QCOMPARE(a.waitingFrom(s), 16);
    // Another source is not held up by this one.
    QCOMPARE(a.arrive(22, QStringLiteral("10.0.0.10")).verdict, XelLinkAdmission::Ask);

    // A waiting one that goes frees its place and asks nobody.
    QVERIFY(a.leave(6).isEmpty());
    QVERIFY(!a.isWaiting(6));
    // An asked one that goes: the oldest waiting one is asked.
    QCOMPARE(a.leave(2), (QList<quint64>{5}));
    QVERIFY(a.isAsked(5));
    QCOMPARE(a.leave(5), (QList<quint64>{7}));
    QCOMPARE(a.askedFrom(s), 4);
    QCOMPARE(a.waitingFrom(s), 13);
    // Unknown or repeated ids change nothing.
    QVERIFY(a.leave(5).isEmpty());
    QVERIFY(a.leave(999).isEmpty());
    QCOMPARE(a.arrive(7, s).verdict, XelLinkAdmission::Refuse);
    QCOMPARE(a.arrive(0, s).verdict, XelLinkAdmission::Refuse);

    // Everything gone: nothing is left of the source.
    for (quint64 id = 1; id <= 22; ++id)
        a.leave(id);
    QCOMPARE(a.total(), 0);
    QCOMPARE(a.askedCount(), 0);
    QCOMPARE(a.sourceCount(), 0);
}

// At the bound a source holding fewer takes a place from the one holding the
// most: its newest waiting connection, or else its oldest asked one; among
// sources holding as many, the one whose connection came first. One holding as
// many as any other is closed.
void tst_XelLinkAdmission::atTheBoundTheLargestGivesWay()
{
    XelLinkAdmission a;
    a.setMaxAskedPerSource(2);
    a.setMaxWaitingPerSource(2);
    a.setMaxTotal(6);
    const QString big = QStringLiteral("10.0.0.1");
    const QString mid = QStringLiteral("10.0.0.2");
    for (quint64 id = 1; id <= 4; ++id) // 1, 2 asked; 3, 4 waiting
        a.arrive(id, big);
    a.arrive(5, mid);
    a.arrive(6, mid);
    QCOMPARE(a.total(), 6);

    XelLinkAdmission::Decision d = a.arrive(7, QStringLiteral("10.0.0.3"));
    QCOMPARE(d.verdict, XelLinkAdmission::Ask);
    QCOMPARE(d.evicted, quint64(4)); // big's newest waiting
    QCOMPARE(a.total(), 6);
    d = a.arrive(8, QStringLiteral("10.0.0.4"));
    QCOMPARE(d.evicted, quint64(3));
    // big and mid hold two each; big's connections came first: its oldest asked goes.
    d = a.arrive(9, QStringLiteral("10.0.0.5"));
    QCOMPARE(d.evicted, quint64(1));
    QVERIFY(!a.isAsked(1));
    d = a.arrive(10, QStringLiteral("10.0.0.6"));
    QCOMPARE(d.evicted, quint64(5)); // now mid is the largest
    // Every source holds one: a new connection from one of them is closed ...
    d = a.arrive(11, QStringLiteral("10.0.0.6"));
    QCOMPARE(d.verdict, XelLinkAdmission::Refuse);
    QCOMPARE(d.evicted, quint64(0));
    // ... one from a new source takes the place of the earliest.
    d = a.arrive(12, QStringLiteral("10.0.0.7"));
    QCOMPARE(d.verdict, XelLinkAdmission::Ask);
    QCOMPARE(d.evicted, quint64(2));
    d = a.arrive(13, QStringLiteral("10.0.0.8"));
    QCOMPARE(d.evicted, quint64(6));
    QCOMPARE(a.total(), 6);
    QCOMPARE(a.askedCount(), 6);
    // The bound lowered below what is held: nothing is dropped, nothing new comes
    // in from a source as large as the largest.
    a.setMaxTotal(3);
    QCOMPARE(a.arrive(14, QStringLiteral("10.0.0.8")).verdict, XelLinkAdmission::Refuse);
    QCOMPARE(a.total(), 6);
}

namespace {

// A flood of connections that never tell their identity, against one controller
// that calls from an address of its own and answers 20 ms after it is asked. The
// flood comes half at once before the controller and half after it, one call
// every 50 us (20,000 a second, more than the station takes); an asked flood
// connection is closed when its identity time runs out, and every flood
// connection closed calls again one to two seconds later. The clock is
// simulated, in microseconds.
struct FloodRun
{
    static constexpr qint64 IdentifyUs = 5000000;
    static constexpr qint64 RedialUs = 1000000;
    static constexpr qint64 ControllerAt = 1000000;
    static constexpr qint64 AnswerUs = 20000;
    static constexpr qint64 FloodGapUs = 50;
    static constexpr qint64 EndUs = 60000000;

    XelLinkAdmission admission;
    QStringList floodSources;      // one per flood connection, in the order they call
    QHash<quint64, QString> sourceOf;
    std::multimap<qint64, std::function<void()>> events; // equal times in the order queued
    qint64 now = 0;
    quint64 nextId = 0;
    quint64 redials = 0;
    quint64 controller = 0;
    qint64 askedAt = -1;
    qint64 identifiedAt = -1;
    bool controllerClosed = false;
    int maxTotal = 0;
    int heldWhenCalled = 0;
    int evictions = 0;

    void at(qint64 t, std::function<void()> f) { events.emplace(t, std::move(f)); }

    void asked(quint64 id)
    {
        if (id == controller) {
            askedAt = now;
            at(now + AnswerUs, [this, id] {
                if (admission.isAsked(id)) {
                    identifiedAt = now;
                    promote(admission.leave(id));
                }
            });
            return;
        }
        const QString source = sourceOf.value(id);
        at(now + IdentifyUs, [this, id, source] {
            if (!admission.isAsked(id))
                return;
            promote(admission.leave(id));
            redial(source);
        });
    }

    void promote(const QList<quint64> &ids)
    {
        for (quint64 id : ids)
            asked(id);
    }

    void redial(const QString &source)
    {
        // One to two seconds later, spread over the flood's connections.
        const qint64 after = RedialUs + qint64((++redials * 7919) % quint64(RedialUs));
        at(now + after, [this, source] { call(source, false); });
    }

    void call(const QString &source, bool isController)
    {
        const quint64 id = ++nextId;
        sourceOf.insert(id, source);
        if (isController) {
            controller = id;
            heldWhenCalled = admission.total();
        }
        const XelLinkAdmission::Decision d = admission.arrive(id, source);
        maxTotal = qMax(maxTotal, admission.total());
        if (d.evicted) {
            ++evictions;
            if (d.evicted == controller)
                controllerClosed = true;
            else
                redial(sourceOf.value(d.evicted));
        }
        switch (d.verdict) {
        case XelLinkAdmission::Ask:
            asked(id);
            break;
        case XelLinkAdmission::Wait:
            break;
        case XelLinkAdmission::Refuse:
            if (isController)
                controllerClosed = true;
            else
                redial(source);
            break;
        }
    }

    void run()
    {
        const int half = int(floodSources.size() / 2);
        at(ControllerAt, [this] { call(QStringLiteral("192.0.2.77"), true); });
        for (int i = 0; i < int(floodSources.size()); ++i)
            at(i < half ? 0 : ControllerAt + (i - half) * FloodGapUs, [this, s = floodSources[i]] { call(s, false); });
        while (!events.empty() && identifiedAt < 0 && !controllerClosed) {
            auto first = events.begin();
            if (first->first > EndUs)
                break;
            now = first->first;
            auto f = std::move(first->second);
            events.erase(first);
            f();
        }
    }
};

} // namespace

void tst_XelLinkAdmission::controllerIsAskedWhateverTheFlood_data()
{
    QTest::addColumn<int>("sources");
    QTest::addColumn<int>("perSource");
    QTest::addColumn<bool>("oneSlash64");
    QTest::newRow("300 addresses x1") << 300 << 1 << false;
    QTest::newRow("300 addresses x4") << 300 << 4 << false;
    QTest::newRow("one /64, 1000 addresses") << 1000 << 1 << true;
    QTest::newRow("3000 addresses x1") << 3000 << 1 << false;
    QTest::newRow("3000 addresses x4") << 3000 << 4 << false;
    QTest::newRow("one /64, 10000 addresses") << 10000 << 1 << true;
}

void tst_XelLinkAdmission::controllerIsAskedWhateverTheFlood()
{
    QFETCH(int, sources);
    QFETCH(int, perSource);
    QFETCH(bool, oneSlash64);

    FloodRun run;
    QStringList addressOf;
    for (int s = 0; s < sources; ++s) {
        const QHostAddress peer = oneSlash64
            ? QHostAddress(QStringLiteral("2001:db8:5:6:%1::%2").arg(s / 65536, 0, 16).arg(s % 65536 + 1, 0, 16))
            : QHostAddress(quint32(0x7f000000u + 0x10000u + quint32(s) + 1));
        addressOf << XelLinkAdmission::sourceKey(peer);
    }
    for (int k = 0; k < perSource; ++k)
        run.floodSources << addressOf;
    run.run();

    QVERIFY2(!run.controllerClosed, "the controller's connection was closed before it told its identity");
    QVERIFY2(run.askedAt >= 0, "the controller was never asked");
    const qint64 waitMs = (run.askedAt - FloodRun::ControllerAt) / 1000;
    QVERIFY2(waitMs < 5000, qPrintable(QStringLiteral("asked after %1 ms").arg(waitMs)));
    QCOMPARE(run.identifiedAt, run.askedAt + FloodRun::AnswerUs);
    // The flood held all it could when the controller called (its first half:
    // one /64 its share of one source, the others up to the bound), and never
    // more than the bound.
    const int perSourceShare = run.admission.maxAskedPerSource() + run.admission.maxWaitingPerSource();
    const int firstHalf = int(run.floodSources.size() / 2);
    QCOMPARE(run.heldWhenCalled, oneSlash64 ? perSourceShare : qMin(run.admission.maxTotal(), firstHalf));
    QVERIFY(run.maxTotal <= run.admission.maxTotal());
    for (const QString &s : std::as_const(addressOf)) {
        QVERIFY(run.admission.askedFrom(s) <= run.admission.maxAskedPerSource());
        QVERIFY(run.admission.waitingFrom(s) <= run.admission.maxWaitingPerSource());
    }
}

QTEST_GUILESS_MAIN(tst_XelLinkAdmission)
#include "tst_xellinkadmission.moc"
