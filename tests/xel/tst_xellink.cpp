#include <QDir>
#include <QPointer>
#include <QTcpServer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <sys/resource.h>
#include <unistd.h>

#include "xel/xellink.h"
#include "xel/xellinkserver.h"
#include "xellinkpeer.h"

// The station's side of the XEL-08 TCP link against device peers on loopback TCP:
// identification, frames split and merged, silence, close and reconnection, the
// limits on unidentified connections (floods from many addresses, the bound and
// who gives way at it, running out of file descriptors) and the station's
// frames byte for byte.
class tst_XelLink : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void identifiesAndPolls_data();
    void identifiesAndPolls();
    void frameOverSeveralReads();
    void shortFrameIsDroppedAfterSilence();
    void identityZeroIsRefused();
    void silentConnectionIsClosed();
    void atTheBoundAnotherSourceTakesAPlace();
    void floodFromManyAddressesDoesNotDelayAController_data();
    void floodFromManyAddressesDoesNotDelayAController();
    void acceptingGoesOnAfterAFailure();
    void fewDescriptorsLeftPausesAccepting();
    void boundFitsTheDescriptorLimit_data();
    void boundFitsTheDescriptorLimit();
    void descriptorLimitIsRaised();
    void closeAndReconnectWithSameIdentity();
    void secondClaimOfLinkedIdentity();
    void stationFrames();
    void countsWhatLeftAndWhatIsOwed();
    void listenFailureIsAWarning();
    void listensOnEveryAddress();
    void oneSourceCannotHoldEveryPlace();

private:
    XelLinkPeer *peer(quint64 identity, const QHostAddress &from = QHostAddress(QHostAddress::LocalHost),
                      XelLinkPeer::Mode mode = XelLinkPeer::Answer);

    std::unique_ptr<XelLinkServer> m_server;
    QList<QPointer<XelLink>> m_identified;
    QList<quint64> m_identities;
    QList<XelLinkPeer *> m_peers;
    QList<XelStatusFrame> m_statuses;
    int m_answers = 0;
};

static QStringList s_warnings;
static QtMessageHandler s_previous = nullptr;

static void collect(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    if (type == QtWarningMsg)
        s_warnings << msg;
    if (type != QtDebugMsg && s_previous)
        s_previous(type, ctx, msg);
}

void tst_XelLink::init()
{
    s_warnings.clear();
    s_previous = qInstallMessageHandler(collect);
    m_server = std::make_unique<XelLinkServer>();
    QVERIFY(m_server->listen(0, QHostAddress(QHostAddress::LocalHost)));
    m_identified.clear();
    m_identities.clear();
    m_statuses.clear();
    m_answers = 0;
    connect(m_server.get(), &XelLinkServer::linkIdentified, this, [this](XelLink *link) {
        m_identified << link;
        m_identities << link->identity();
        // Everything the link reads from the moment it is handed out.
        connect(link, &XelLink::statusReceived, this,
                [this](XelLink *, const XelStatusFrame &st) { m_statuses << st; });
        connect(link, &XelLink::answered, this, [this] { ++m_answers; });
    });
}

void tst_XelLink::cleanup()
{
    qDeleteAll(m_peers);
    m_peers.clear();
    m_server.reset();
    qInstallMessageHandler(s_previous);
}

XelLinkPeer *tst_XelLink::peer(quint64 identity, const QHostAddress &from, XelLinkPeer::Mode mode)
{
    auto *p = new XelLinkPeer(identity, "XEL " + QByteArray::number(identity));
    p->setMode(mode);
    m_peers << p;
    p->connectTo(m_server->server()->serverPort(), from);
    if (!p->waitConnected())
        qWarning() << "peer did not connect";
    return p;
}

void tst_XelLink::identifiesAndPolls_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("one frame per read") << int(XelLinkPeer::Answer);
    QTest::newRow("identity and status in one read") << int(XelLinkPeer::Merged);
    QTest::newRow("every frame in two reads") << int(XelLinkPeer::Split);
}

void tst_XelLink::identifiesAndPolls()
{
    QFETCH(int, mode);
    XelLinkPeer *p = peer(0x123456789ABCULL);
    p->setMode(XelLinkPeer::Mode(mode));
    XelStatusFrame st;
    st.loopType[1] = 2;
    st.loopState[1] = 1;
    st.temperature = -10;
    st.voltage = 120;
    st.humidity = 255;
    p->setStatus(st);

    // The station asks who it is and for its status at once.
    QTRY_COMPARE(m_identified.size(), 1);
    QCOMPARE(p->frames().mid(0, 2), (QStringList{QStringLiteral("fe10"), QStringLiteral("fe11")}));
    XelLink *link = m_identified[0];
    QCOMPARE(link->identity(), 0x123456789ABCULL);
    QCOMPARE(link->name(), QStringLiteral("XEL 20015998343868"));
    QCOMPARE(m_server->linkedCount(), 1);
    QCOMPARE(m_server->unidentifiedCount(), 0);

    // The answer to the first status request, then to a poll: each read whole,
    // whatever the reads, and nothing else counts as an answer.
    QTRY_COMPARE(m_statuses.size(), 1);
    link->sendGetData();
    QTRY_COMPARE(m_statuses.size(), 2);
    QTest::qWait(100);
    QCOMPARE(m_statuses.size(), 2);
    QCOMPARE(m_answers, 2);
    for (const XelStatusFrame &s : std::as_const(m_statuses)) {
        QCOMPARE(int(s.loopType[1]), 2);
        QCOMPARE(int(s.loopState[1]), 1);
        QCOMPARE(int(s.temperature), -10);
        QCOMPARE(int(s.voltage), 120);
        QCOMPARE(int(s.humidity), 255);
    }
    QCOMPARE(link->reader().discardedBytes(), 0);
}

void tst_XelLink::frameOverSeveralReads()
{
    XelLinkPeer *p = peer(77);
    QTRY_COMPARE(m_identified.size(), 1);
    XelLink *link = m_identified[0];
    QTRY_COMPARE(p->statusAnswers(), 1);
    QTRY_COMPARE(m_statuses.size(), 1); // the answer to the first request is in
    p->setMode(XelLinkPeer::Silent);
    int statuses = 0;
    connect(link, &XelLink::statusReceived, this, [&statuses] { ++statuses; });

    const QByteArray frame = XelStatusFrame().encode() + XelFrameWriter::identity(77, "again");
    // One byte per read: nothing is decoded before the last byte is in.
    for (int i = 0; i < XelStatusFrame::Size - 1; ++i) {
        p->sendRaw(frame.mid(i, 1));
        QTRY_COMPARE(link->reader().pendingBytes(), i + 1);
        QCOMPARE(statuses, 0);
    }
    // The last byte of the status and a whole identity frame in one read.
    p->sendRaw(frame.mid(XelStatusFrame::Size - 1));
    QTRY_COMPARE(statuses, 1);
    QTRY_COMPARE(link->name(), QStringLiteral("again"));
    QCOMPARE(link->reader().pendingBytes(), 0);
    QCOMPARE(m_identified.size(), 1); // the same device repeating itself is no new link
}

void tst_XelLink::shortFrameIsDroppedAfterSilence()
{
    m_server->setPartialFrameTimeout(150);
    XelLinkPeer *p = peer(78);
    QTRY_COMPARE(m_identified.size(), 1);
    XelLink *link = m_identified[0];
    QTRY_COMPARE(p->statusAnswers(), 1);
    QTRY_COMPARE(m_statuses.size(), 1); // the answer to the first request is in
    QList<XelStatusFrame> statuses;
    connect(link, &XelLink::statusReceived, this,
            [&statuses](XelLink *, const XelStatusFrame &s) { statuses << s; });

    // A status frame cut short, then silence: it is dropped, not completed by
    // the bytes of the next frame.
    XelStatusFrame st;
    st.voltage = 133;
    p->sendRaw(st.encode().left(10));
    QTRY_COMPARE(link->reader().pendingBytes(), 10);
    QTRY_COMPARE(link->reader().pendingBytes(), 0);
    p->sendRaw(st.encode());
    QTRY_COMPARE(statuses.size(), 1);
    QCOMPARE(int(statuses[0].voltage), 133);
    QVERIFY(link->isOpen());
}

void tst_XelLink::identityZeroIsRefused()
{
    XelLinkPeer *p = peer(0);
    QTRY_VERIFY(!p->isConnected());
    QCOMPARE(m_identified.size(), 0);
    QCOMPARE(m_server->unidentifiedCount(), 0);
    QCOMPARE(m_server->linkedCount(), 0);
    QVERIFY(s_warnings.join(QLatin1Char('\n')).contains(QLatin1String("identity 0")));
}

void tst_XelLink::silentConnectionIsClosed()
{
    m_server->setIdentifyTimeout(200);
    XelLinkPeer *silent = peer(11);
    silent->setMode(XelLinkPeer::Silent);
    XelLinkPeer *talking = peer(12);
    QTRY_COMPARE(m_identified.size(), 1);
    QTRY_VERIFY(!silent->isConnected());
    QCOMPARE(m_server->unidentifiedCount(), 0);
    QVERIFY(s_warnings.join(QLatin1Char('\n')).contains(QLatin1String("no identity within 200 ms")));
    // An identified device is not subject to the deadline.
    QTest::qWait(300);
    QVERIFY(talking->isConnected());
    QVERIFY(m_identified[0] && m_identified[0]->isOpen());
}

// At the bound on unidentified connections a connection from an address that
// holds fewer takes the place of the newest waiting one of the address holding
// the most; one from that address is closed. Waiting ones are asked in turn.
void tst_XelLink::atTheBoundAnotherSourceTakesAPlace()
{
    m_server->setMaxUnidentified(4);
    m_server->setMaxUnidentifiedPerSource(2);
    m_server->setMaxWaitingPerSource(2);
    // The silent ones stay until the test is done with them, however slow the machine.
    m_server->setIdentifyTimeout(120000);
    const QHostAddress busy(QStringLiteral("127.0.0.2"));
    XelLinkPeer *a = peer(21, busy, XelLinkPeer::Silent);
    XelLinkPeer *b = peer(22, busy, XelLinkPeer::Silent);
    XelLinkPeer *c = peer(23, busy, XelLinkPeer::Silent);
    XelLinkPeer *d = peer(24, busy, XelLinkPeer::Silent);
    QTRY_COMPARE(m_server->unidentifiedCount(), 2);
    QTRY_COMPARE(m_server->waitingCount(), 2);
    QVERIFY(c->frames().isEmpty() && d->frames().isEmpty()); // waiting: not asked

    // From the address holding everything: closed.
    XelLinkPeer *e = peer(25, busy);
    QTRY_VERIFY(!e->isConnected());
    QVERIFY(s_warnings.join(QLatin1Char('\n')).contains(QLatin1String("4 connections wait for an identity")));
    // From elsewhere: asked and linked at once, in the place of d.
    XelLinkPeer *real = peer(26, QHostAddress(QStringLiteral("127.0.0.3")));
    QTRY_COMPARE_WITH_TIMEOUT(m_identified.size(), 1, 20000);
    QCOMPARE(m_identities, (QList<quint64>{26}));
    QTRY_VERIFY(!d->isConnected());
    QVERIFY(a->isConnected() && b->isConnected() && c->isConnected() && real->isConnected());
    QCOMPARE(m_server->evictedCount(), 1);

    // A place that comes free goes to the address's waiting one.
    a->sendRaw(XelFrameWriter::identity(21, "a"));
    QTRY_COMPARE(m_identified.size(), 2);
    QTRY_COMPARE(c->count("fe10"), 1);
    QCOMPARE(m_server->unidentifiedCount(), 2);
    QCOMPARE(m_server->waitingCount(), 0);
    // One that hangs up while it waits gives its place back at once.
    XelLinkPeer *f = peer(27, busy, XelLinkPeer::Silent);
    QTRY_COMPARE(m_server->waitingCount(), 1);
    f->close();
    QTRY_COMPARE(m_server->waitingCount(), 0);
    QCOMPARE(m_server->admission().total(), 2);
    c->sendRaw(XelFrameWriter::identity(23, "c"));
    b->sendRaw(XelFrameWriter::identity(22, "b"));
    QTRY_COMPARE(m_identified.size(), 4);
    QCOMPARE(m_server->admission().total(), 0);
}

void tst_XelLink::floodFromManyAddressesDoesNotDelayAController_data()
{
    QTest::addColumn<int>("sources");
    QTest::addColumn<int>("bound");
    QTest::newRow("150 addresses, within the bound") << 150 << 1024;
    QTest::newRow("120 addresses, bound 32") << 120 << 32;
}

// Silent connections from many addresses, one each: a controller calling from
// another address is asked and linked at once, not after the flood's identity
// time-outs.
void tst_XelLink::floodFromManyAddressesDoesNotDelayAController()
{
    QFETCH(int, sources);
    QFETCH(int, bound);
    m_server->setMaxUnidentified(bound);
    // Far longer than the test waits for the controller: were it asked only
    // after the flood's time-outs, the wait below would run out first. The
    // flood stays held meanwhile, however slow the machine.
    m_server->setIdentifyTimeout(120000);
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < sources; ++i) {
        flood.push_back(std::make_unique<QTcpSocket>());
        flood.back()->bind(QHostAddress(QStringLiteral("127.0.2.%1").arg(1 + i)), 0);
        flood.back()->connectToHost(QHostAddress(QHostAddress::LocalHost), m_server->server()->serverPort());
    }
    for (auto &s : flood)
        QVERIFY(s->state() == QAbstractSocket::ConnectedState || s->waitForConnected(5000));

    XelLinkPeer *real = peer(81, QHostAddress(QStringLiteral("127.0.0.3")));
    QTRY_COMPARE_WITH_TIMEOUT(m_identified.size(), 1, 20000);
    QVERIFY(real->isConnected());
    // Every flood connection was asked too, up to the bound; beyond it the
    // oldest gave way, the last time to the controller, which has its identity.
    const int held = sources + 1 > bound ? bound - 1 : sources;
    QTRY_COMPARE(m_server->unidentifiedCount() + m_server->waitingCount(), held);
    QCOMPARE(m_server->evictedCount(), qMax(0, sources + 1 - bound));
    auto open = [&flood] {
        int n = 0;
        for (auto &s : flood)
            n += s->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        return n;
    };
    QTRY_COMPARE(open(), held);
    QCOMPARE(s_warnings.filter(QLatin1String("connections wait for an identity")).size(), sources >= bound ? 1 : 0);
}

// A server whose accept failed stops accepting (the toolkit pauses it): it is
// told to go on after a pause, and a device calling meanwhile is served.
void tst_XelLink::acceptingGoesOnAfterAFailure()
{
    m_server->setAcceptRetry(50);
    QTcpServer *server = m_server->server();
    server->pauseAccepting();
    emit server->acceptError(QAbstractSocket::SocketResourceError);
    peer(95);
    QTRY_COMPARE_WITH_TIMEOUT(m_identified.size(), 1, 20000);
    QCOMPARE(s_warnings.filter(QLatin1String("accepting a connection failed")).size(), 1);
}

// With few file descriptors left the server pauses accepting a while at a time
// instead of running into the limit, where every accept fails and is tried
// again at once; the devices calling meanwhile are served one by one.
void tst_XelLink::fewDescriptorsLeftPausesAccepting()
{
    m_server->setAcceptRetry(50);
    peer(90);
    QTRY_COMPARE(m_identified.size(), 1);
    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_NOFILE, &saved) == 0);
    const int lowest = ::dup(0); // the lowest descriptor free
    QVERIFY(lowest > 0);
    ::close(lowest);
    // Six device ends in this process; the station's second end is within the
    // headroom of 32.
    rlimit low = saved;
    low.rlim_cur = rlim_t(lowest + 6 + 33);
    QVERIFY(setrlimit(RLIMIT_NOFILE, &low) == 0);
    for (int i = 0; i < 6; ++i)
        peer(91 + quint64(i), QHostAddress(QStringLiteral("127.0.3.%1").arg(1 + i)));
    QTRY_COMPARE_WITH_TIMEOUT(m_identified.size(), 7, 20000);
    QVERIFY(setrlimit(RLIMIT_NOFILE, &saved) == 0);
    QCOMPARE(s_warnings.filter(QLatin1String("few file descriptors left")).size(), 1);
}

void tst_XelLink::boundFitsTheDescriptorLimit_data()
{
    QTest::addColumn<int>("wanted");
    QTest::addColumn<quint64>("limit");
    QTest::addColumn<int>("bound");
    QTest::newRow("ample") << 1024 << quint64(65536) << 1024;
    QTest::newRow("just enough") << 1024 << quint64(2560) << 1024;
    QTest::newRow("a desktop's hard limit of 1024") << 1024 << quint64(1024) << 256;
    QTest::newRow("short") << 1024 << quint64(600) << 44;
    QTest::newRow("hardly any") << 1024 << quint64(100) << 16;
    QTest::newRow("hardly any, small bound") << 8 << quint64(100) << 8;
    QTest::newRow("unknown") << 1024 << quint64(0) << 1024;
}

// What a limit of open files leaves room for: the bound, or less.
void tst_XelLink::boundFitsTheDescriptorLimit()
{
    QFETCH(int, wanted);
    QFETCH(quint64, limit);
    QFETCH(int, bound);
    QCOMPARE(XelLinkServer::boundWithin(wanted, limit), bound);
}

// A soft limit of open files below the hard one is raised to it (the links of
// identified devices need descriptors too); the bound then stays.
void tst_XelLink::descriptorLimitIsRaised()
{
    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_NOFILE, &saved) == 0);
    if (saved.rlim_max != RLIM_INFINITY && saved.rlim_max < 2560)
        QSKIP("the hard limit of open files is below what the station asks for");
    rlimit low = saved;
    low.rlim_cur = 600;
    QVERIFY(setrlimit(RLIMIT_NOFILE, &low) == 0);
    const int fitted = XelLinkServer::fitToDescriptorLimit(1024);
    rlimit now{};
    getrlimit(RLIMIT_NOFILE, &now);
    QVERIFY(setrlimit(RLIMIT_NOFILE, &saved) == 0);
    QCOMPARE(fitted, 1024);
    QVERIFY(now.rlim_cur >= 2560);
    if (saved.rlim_max != RLIM_INFINITY)
        QCOMPARE(now.rlim_cur, saved.rlim_max);
}

void tst_XelLink::closeAndReconnectWithSameIdentity()
{
    XelLinkPeer *first = peer(31);
    QTRY_COMPARE(m_identified.size(), 1);
    QPointer<XelLink> link = m_identified[0];
    bool closed = false;
    connect(link, &XelLink::closed, this, [&closed] { closed = true; });

    first->close();
    QTRY_VERIFY(closed);
    QTRY_VERIFY(link.isNull()); // the link goes with its connection
    QCOMPARE(m_server->linkedCount(), 0);

    XelLinkPeer *again = peer(31);
    QTRY_COMPARE(m_identified.size(), 2);
    QCOMPARE(m_identities, (QList<quint64>{31, 31}));
    QCOMPARE(m_server->linkOf(31), m_identified[1].data());
    QVERIFY(again->isConnected());
    QVERIFY(s_warnings.isEmpty());

    // The station closing the link ends the device's connection too.
    m_identified[1]->close();
    QTRY_VERIFY(!again->isConnected());
    QCOMPARE(m_server->linkOf(31), nullptr);
}

void tst_XelLink::secondClaimOfLinkedIdentity()
{
    XelLinkPeer *first = peer(41, QHostAddress(QStringLiteral("127.0.0.2")));
    QTRY_COMPARE(m_identified.size(), 1);
    QPointer<XelLink> older = m_identified[0];
    XelLinkPeer *second = peer(41, QHostAddress(QStringLiteral("127.0.0.3")));
    QTRY_COMPARE(m_identified.size(), 2);

    // Logged with both addresses; the newer connection holds the identity.
    const QString log = s_warnings.join(QLatin1Char('\n'));
    QVERIFY2(log.contains(QLatin1String("127.0.0.3")) && log.contains(QLatin1String("127.0.0.2")),
             qPrintable(log));
    QCOMPARE(m_server->linkOf(41), m_identified[1].data());
    QTRY_VERIFY(older.isNull());
    QTRY_VERIFY(!first->isConnected());
    QVERIFY(second->isConnected());
    QCOMPARE(m_server->linkedCount(), 1);
}

void tst_XelLink::stationFrames()
{
    XelLinkPeer *p = peer(51);
    QTRY_COMPARE(m_identified.size(), 1);
    XelLink *link = m_identified[0];
    p->setMode(XelLinkPeer::Silent);
    p->clearFrames();

    link->resetStatistics();
    link->disconnectLoopPower(15);
    XelLinkSettings s;
    s.voltLow = 11.6;
    s.ac220Control[1] = 1;
    s.loopPowerOffTime = 2;
    link->writeSettings(s);
    QTRY_COMPARE(p->frames().size(), 3 + 17);
    QCOMPARE(p->frames().mid(0, 3),
             (QStringList{QStringLiteral("fe31"), QStringLiteral("fe20180f"), QStringLiteral("fe32")}));
    QCOMPARE(p->count("fe203074"), 1);
    QCOMPARE(p->count("fe203200"), 1);
    QCOMPARE(p->count("fe204101"), 1);
    QCOMPARE(p->frames().last(), QStringLiteral("fe30"));
}

// What a save over the link needs to know of it: which of its bytes left the
// station before it went (none of those written after the device reset it), and
// how many status requests, whoever wrote them, still wait for an answer.
void tst_XelLink::countsWhatLeftAndWhatIsOwed()
{
    XelLinkPeer *p = peer(52);
    QTRY_COMPARE(m_identified.size(), 1);
    QPointer<XelLink> link = m_identified[0];
    // The server's status request at the call, answered.
    QTRY_COMPARE(m_statuses.size(), 1);
    QCOMPARE(link->unansweredStatusRequests(), 0);
    p->setMode(XelLinkPeer::Silent);
    link->sendGetData();
    link->sendGetData();
    QCOMPARE(link->unansweredStatusRequests(), 2);
    // A status frame answers the oldest; more answers than requests owe nothing.
    p->sendRaw(XelLinkPeer::quietStatus().encode());
    QTRY_COMPARE(m_statuses.size(), 2);
    QCOMPARE(link->unansweredStatusRequests(), 1);
    p->sendRaw(XelLinkPeer::quietStatus().encode() + XelLinkPeer::quietStatus().encode());
    QTRY_COMPARE(m_statuses.size(), 4);
    QCOMPARE(link->unansweredStatusRequests(), 0);

    // Identity and status requests, then the two polls: all of it went out.
    QCOMPARE(link->queuedBytes(), qint64(8));
    QTRY_COMPARE(link->handedOverBytes(), qint64(8));
    // The device resets the connection; the station has not read that yet, and
    // its save is refused by the system: nothing of it left.
    QSignalSpy closed(link.data(), &XelLink::closed);
    p->reset();
    XelLinkSettings s;
    link->writeSettings(s);
    QVERIFY(link);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(link->queuedBytes(), qint64(8 + 17 * 4 - 2));
    QCOMPARE(link->handedOverBytes(), qint64(8));
    // Nothing more is taken once the link has ended.
    link->sendGetData();
    QCOMPARE(link->queuedBytes(), qint64(8 + 17 * 4 - 2));
    QCOMPARE(link->unansweredStatusRequests(), 0);
}

void tst_XelLink::listenFailureIsAWarning()
{
    XelLinkServer other;
    QVERIFY(!other.listen(m_server->server()->serverPort(), QHostAddress(QHostAddress::LocalHost)));
    QVERIFY(s_warnings.join(QLatin1Char('\n')).contains(QLatin1String("cannot listen")));
}

// Without an address the server listens on every local address, IPv6 too.
void tst_XelLink::listensOnEveryAddress()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress(QHostAddress::LocalHostIPv6), 0))
        QSKIP("this host has no IPv6 loopback");
    probe.close();
    XelLinkServer any;
    QVERIFY(any.listen(0));
    QList<quint64> identities;
    connect(&any, &XelLinkServer::linkIdentified, this,
            [&identities](XelLink *link) { identities << link->identity(); });
    const quint16 port = any.server()->serverPort();
    XelLinkPeer v4(61, "v4");
    v4.connectTo(port);
    XelLinkPeer v6(62, "v6");
    v6.connectTo(port, QHostAddress(QHostAddress::LocalHostIPv6), QHostAddress(QHostAddress::LocalHostIPv6));
    QTRY_COMPARE(identities.size(), 2);
    std::sort(identities.begin(), identities.end());
    QCOMPARE(identities, (QList<quint64>{61, 62}));
    QCOMPARE(any.linkOf(62)->peerText().section(QLatin1Char(':'), 0, -2), QStringLiteral("::1"));
    QCOMPARE(any.linkOf(61)->peerText().section(QLatin1Char(':'), 0, 0), QStringLiteral("127.0.0.1"));
}

// A flood of silent connections from one address takes a few places, has a few
// more wait and is closed beyond them: a controller calling from elsewhere is
// asked at once instead of waiting for the flood's identification time-outs.
void tst_XelLink::oneSourceCannotHoldEveryPlace()
{
    QVERIFY(m_server->identifyTimeout() <= 10000); // a few seconds, not half a minute
    // Here far longer than the test waits for the controller: were it asked
    // only after the flood's time-outs, the wait below would run out first.
    // The flood stays held meanwhile, however slow the machine.
    m_server->setIdentifyTimeout(120000);
    constexpr int kFlood = 120;
    const QHostAddress hostile(QStringLiteral("127.0.0.2"));
    std::vector<std::unique_ptr<QTcpSocket>> flood;
    for (int i = 0; i < kFlood; ++i) {
        flood.push_back(std::make_unique<QTcpSocket>());
        flood.back()->bind(hostile, 0);
        flood.back()->connectToHost(QHostAddress(QHostAddress::LocalHost), m_server->server()->serverPort());
    }
    for (auto &s : flood)
        QVERIFY(s->state() == QAbstractSocket::ConnectedState || s->waitForConnected(5000));
    const int perSource = m_server->maxUnidentifiedPerSource();
    const int waiting = m_server->maxWaitingPerSource();
    QTRY_COMPARE(m_server->unidentifiedCount(), perSource);
    QTRY_COMPARE(m_server->waitingCount(), waiting);

    // A real controller from another address: asked and linked at once.
    XelLinkPeer *real = peer(71, QHostAddress(QStringLiteral("127.0.0.3")));
    QTRY_COMPARE_WITH_TIMEOUT(m_identified.size(), 1, 20000);
    QVERIFY(real->isConnected());

    // The flood beyond its share is closed; the station said so once, naming it.
    auto open = [&flood] {
        int n = 0;
        for (auto &s : flood)
            n += s->state() == QAbstractSocket::ConnectedState ? 1 : 0;
        return n;
    };
    QTRY_COMPARE(open(), perSource + waiting);
    const QStringList named = s_warnings.filter(QLatin1String("127.0.0.2"));
    QCOMPARE(named.size(), 1);
    QVERIFY2(named[0].contains(QLatin1String("closed")), qPrintable(named[0]));

    // The waiting ones get their turn as the asked ones go.
    m_server->setIdentifyTimeout(100);
    for (int i = 0; i < kFlood; ++i) {
        if (flood[i]->state() == QAbstractSocket::ConnectedState) {
            flood[i]->write(XelFrameWriter::identity(1000 + quint64(i), "f"));
            flood[i]->flush();
        }
    }
    QTRY_COMPARE(m_server->waitingCount(), 0);
}

QTEST_GUILESS_MAIN(tst_XelLink)
#include "tst_xellink.moc"
