// The XEL-08 configuration session without a form: what it asks, writes, logs
// and keeps, driven through a recording host.
#include <QTest>

#include <algorithm>

#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "xel/xelconfigsession.h"
#include "xel/xelrequests.h"
#include "xel/xelupload.h"

namespace {

const char Arc[] = ".1.3.6.1.4.1.32473";
const QHostAddress OldAddress(QStringLiteral("127.0.0.5"));
const QHostAddress NewAddress(QStringLiteral("127.0.0.9"));

class RecordingHost : public XelConfigSession::Host
{
public:
    RecordingHost()
    {
        m_node.name = QStringLiteral("Depot");
        m_node.ipaddr = OldAddress;
        m_node.xelDesc = &m_record;
        m_values.nodeName = m_node.name;
    }

    GatewayDesc *node() const override { return const_cast<GatewayDesc *>(&m_node); }
    XelDesc *record() const override { return const_cast<XelDesc *>(&m_record); }
    void logEvent(const QString &text) override { log << text; }
    void renameNode(const QString &name) override { m_node.name = name; }
    void saveNode() override
    {
        ++saves;
        // The store notes a new device address with the session, then gives the
        // node the address typed.
        if (session && !m_record.newIpAddress.isNull() && saves == 1) {
            session->noteAddressChange();
            m_node.ipaddr = m_record.newIpAddress;
        }
    }
    void rereadNode() override { ++rereads; }
    void askSync() override { ++syncAsks; }
    QString typedAddress() const override { return typed; }
    void showIpAddress() override { }
    void setBusy(bool b) override { busy = b; }
    void queue(const XelRequests::List &list) override { queued += list; }
    void queueFirst(const XelRequests::List &list) override { queued = list + queued; }
    void dropQueued(CodeFilter matches) override
    {
        queued.removeIf([matches](const XelRequests::Request &r) { return matches(r.code); });
    }
    bool isQueued(int code) const override
    {
        return std::any_of(queued.cbegin(), queued.cend(), [code](const auto &r) { return r.code == code; });
    }
    void sendNext() override { ++sends; }
    void deviceFound() override { ++found; }
    bool widgetsBuilt() const override { return built; }
    bool onLink() const override { return false; }
    XelUpload::Values uploadValues() const override { return m_values; }
    QList<CtsSensor> uploadProbes() const override { return {}; }
    // Every SET is answered at once: refused (notWritable) where its object is
    // in `refuse`, never where it is in `silent`, else taken.
    int writeSet(const XelUpload::Set &set) override
    {
        const QString tail = set.oid.mid(int(qstrlen(Arc)));
        written << tail;
        const int id = ++lastId;
        if (session && !silent.contains(tail))
            session->setAnswered(id, refuse.contains(tail) ? 17 : 0);
        return id;
    }
    void forgetSet(int id) override { forgotten << id; }
    int setAnswerWaitMs() const override { return 0; }
    void showUploadProblems(const QString &text) override { boxes << text; }

    // The log lines that contain `part`.
    int logged(const QString &part) const { return int(log.filter(part).size()); }

    XelConfigSession *session = nullptr;
    GatewayDesc m_node;
    XelDesc m_record;
    XelUpload::Values m_values;
    QStringList log;
    QStringList written; // the OIDs set, below the controller's arc
    QStringList refuse, silent;
    QStringList boxes;
    QList<int> forgotten;
    int lastId = 0;
    XelRequests::List queued;
    QString typed;
    bool busy = false;
    bool built = true;
    int saves = 0, rereads = 0, syncAsks = 0, sends = 0, found = 0;
};

// A session whose save moves the device from OldAddress to NewAddress (the
// address typed with blanks around it), the change sent without a pause.
struct AddressChange
{
    explicit AddressChange(bool widgets = true)
    {
        host.built = widgets;
        host.m_record.newIpAddress = NewAddress;
        host.typed = QStringLiteral(" 127.0.0.9 ");
        session.setAddressChangePauseMs(0);
        host.session = &session;
    }
    RecordingHost host;
    XelConfigSession session{host};
};

} // namespace

class tst_XelConfigSession : public QObject
{
    Q_OBJECT
private slots:
    void saveWritesOnlyToAKnownModel_data();
    void saveWritesOnlyToAKnownModel();
    void addressChangeGoesLast();
    void deviceThatMovedIsAskedAtTheNewAddress_data();
    void deviceThatMovedIsAskedAtTheNewAddress();
    void uploadTellsWhatTheDeviceDidNotTake_data();
    void uploadTellsWhatTheDeviceDidNotTake();
    void downloadKeptWholeOrNotAtAll();
    void putOffAsksAgainOnlyAfterAChange();
    void answerEndsTheQuestion_data();
    void answerEndsTheQuestion();
    void checksumReadAcrossAWriteAsksNothing_data();
    void checksumReadAcrossAWriteAsksNothing();
};

void tst_XelConfigSession::saveWritesOnlyToAKnownModel_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("nodeName");
    QTest::addColumn<int>("writes");
    QTest::addColumn<QString>("logged");
    QTest::newRow("XEL001") << QStringLiteral("XEL001") << QStringLiteral("Depot") << 76 << QString();
    QTest::newRow("XEL002") << QStringLiteral("XEL002") << QStringLiteral("Depot") << 76 << QString();
    QTest::newRow("unknown model") << QStringLiteral("XEL999") << QStringLiteral("Depot") << 0
                                   << QStringLiteral("unknown device model \"XEL999\"");
    QTest::newRow("no model") << QString() << QStringLiteral("Depot") << 0
                              << QStringLiteral("the device did not report its model");
    // A name longer than the device keeps refuses the whole upload.
    QTest::newRow("refused upload") << QStringLiteral("XEL001") << QString(200, QLatin1Char('n')) << 0
                                    << QStringLiteral("Settings not written to the device");
}

void tst_XelConfigSession::saveWritesOnlyToAKnownModel()
{
    QFETCH(QString, model);
    QFETCH(QString, nodeName);
    QFETCH(int, writes);
    QFETCH(QString, logged);
    RecordingHost host;
    host.m_values.nodeName = nodeName;
    XelConfigSession session(host);
    host.session = &session;

    session.save(false);
    QCOMPARE(host.saves, 1);
    QVERIFY(host.busy); // the poll waits for the model check
    QVERIFY(host.isQueued(XelRequests::Model));
    QVERIFY(session.modelCheckQueued());
    QVERIFY(host.written.isEmpty()); // nothing before the model is known

    session.modelAnswered(model);
    QCOMPARE(host.written.size(), writes);
    if (writes)
        QCOMPARE(host.written.constLast(), QStringLiteral(".5.2.1.0")); // the apply command last
    if (!logged.isEmpty())
        QVERIFY2(host.logged(logged) == 1, qPrintable(host.log.join(QLatin1Char('\n'))));
    QVERIFY(!host.busy);
    // A second answer (a late duplicate) writes nothing more.
    const int before = int(host.written.size());
    session.modelAnswered(QStringLiteral("XEL001"));
    QCOMPARE(host.written.size(), before);
}

void tst_XelConfigSession::addressChangeGoesLast()
{
    AddressChange change;
    RecordingHost &host = change.host;
    XelConfigSession &session = change.session;

    session.save(false);
    // Until the model check the device is reached where it is.
    QCOMPARE(host.m_node.ipaddr, OldAddress);
    session.modelAnswered(QStringLiteral("XEL001"));
    QCOMPARE(host.written.size(), 78);
    QCOMPARE(host.written.mid(76), (QStringList{QStringLiteral(".5.10.4.0"), QStringLiteral(".5.2.1.0")}));
    QCOMPARE(host.written.count(QStringLiteral(".5.10.4.0")), 1);
    QCOMPARE(host.m_node.ipaddr, NewAddress);

    // Lost without one answer since: the form's log says where it was.
    session.deviceLost();
    QCOMPARE(host.logged(QStringLiteral("does not answer at its new address 127.0.0.9")), 1);
    QCOMPARE(host.logged(QStringLiteral("(it was at 127.0.0.5)")), 1);
    session.deviceLost(); // said once
    QCOMPARE(host.logged(QStringLiteral("does not answer at its new address")), 1);

    // A device that answered after the change is not reported when lost later.
    AddressChange answered;
    answered.session.save(false);
    answered.session.modelAnswered(QStringLiteral("XEL002"));
    answered.session.deviceAnswered();
    answered.session.deviceLost();
    QCOMPARE(answered.host.logged(QStringLiteral("new address")), 0);
}

void tst_XelConfigSession::deviceThatMovedIsAskedAtTheNewAddress_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("widgets");
    QTest::addColumn<QHostAddress>("endsAt");
    QTest::addColumn<int>("writes");
    QTest::addColumn<QString>("logged");
    QTest::newRow("there already") << true << QStringLiteral("XEL001") << true << NewAddress << 76
                                   << QStringLiteral("answers at 127.0.0.9, not at 127.0.0.5");
    // Without the settings page the power settings are read there first.
    QTest::newRow("there, no widgets") << true << QStringLiteral("XEL001") << false << NewAddress << 76
                                       << QStringLiteral("answers at 127.0.0.9, not at 127.0.0.5");
    QTest::newRow("another model there")
        << true << QStringLiteral("XEL999") << true << OldAddress << 0
        << QStringLiteral("Settings not written to the device: no answer at 127.0.0.5, and at 127.0.0.9 "
                          "unknown device model");
    QTest::newRow("at neither") << false << QString() << true << OldAddress << 0
                                << QStringLiteral("Settings not written to the device: the device answered "
                                                  "neither at 127.0.0.5 nor at 127.0.0.9");
}

void tst_XelConfigSession::deviceThatMovedIsAskedAtTheNewAddress()
{
    QFETCH(bool, answered);
    QFETCH(QString, model);
    QFETCH(bool, widgets);
    QFETCH(QHostAddress, endsAt);
    QFETCH(int, writes);
    QFETCH(QString, logged);
    AddressChange change(widgets);
    RecordingHost &host = change.host;
    XelConfigSession &session = change.session;

    session.save(false);
    host.queued.clear(); // the model read went out
    // Silent at the stored address: the model is asked at the new one first.
    QVERIFY(session.timedOut(XelRequests::Model));
    QCOMPARE(host.queued.value(0).code, int(XelRequests::Model));
    QCOMPARE(host.m_node.ipaddr, NewAddress);
    QVERIFY(session.asksAtNewAddress(XelRequests::Model));
    QVERIFY(host.written.isEmpty());
    host.queued.clear();

    if (answered) {
        session.modelAnswered(model);
        if (!widgets && endsAt == NewAddress) {
            // The power settings and the model once more, before any SET.
            QVERIFY(host.written.isEmpty());
            QVERIFY(host.isQueued(XelRequests::Model));
            host.queued.clear();
            session.modelAnswered(model);
        }
    } else {
        QVERIFY(!session.timedOut(XelRequests::Model));
    }
    QCOMPARE(host.m_node.ipaddr, endsAt);
    QCOMPARE(host.written.size(), writes);
    // The device is never told an address: it has the new one, or stays.
    QCOMPARE(host.written.count(QStringLiteral(".5.10.4.0")), 0);
    QVERIFY2(host.logged(logged) == 1, qPrintable(host.log.join(QLatin1Char('\n'))));
    QCOMPARE(host.found, endsAt == NewAddress ? 1 : 0);
    if (endsAt == OldAddress) {
        // The node keeps the address its device has, in the store too.
        QVERIFY(host.m_record.newIpAddress.isNull());
        QCOMPARE(host.saves, 2);
        QCOMPARE(host.logged(
                     QStringLiteral("Device address not changed to 127.0.0.9, the node stays at 127.0.0.5")),
            1);
    }
    QVERIFY(!host.busy);
}

void tst_XelConfigSession::uploadTellsWhatTheDeviceDidNotTake_data()
{
    QTest::addColumn<QStringList>("refuse"); // objects answered notWritable
    QTest::addColumn<QStringList>("silent"); // objects never answered
    QTest::addColumn<QStringList>("named");  // what the form's log and the box name
    QTest::newRow("all taken") << QStringList() << QStringList() << QStringList();
    QTest::newRow("two refused")
        << QStringList{QStringLiteral(".5.5.3.0"), QStringLiteral(".5.10.41.0")} << QStringList()
        << QStringList{QString::fromUtf8("Temperature, °C: Upper threshold (notWritable)"),
                       QStringLiteral("SMS message settings: Phone number 1 (notWritable)")};
    QTest::newRow("one refused, one unanswered")
        << QStringList{QStringLiteral(".5.3.1.1.2.0")} << QStringList{QStringLiteral(".5.2.1.0")}
        << QStringList{QStringLiteral("Loop #1: Type (notWritable)"),
                       QStringLiteral("the command to apply the settings (no answer)")};
}

// Every SET of an upload is answered: the form's log names each setting the
// device refused (with its reason) or left without an answer, by the name the
// form shows, and so does a box at the end; a write taken whole says so.
void tst_XelConfigSession::uploadTellsWhatTheDeviceDidNotTake()
{
    QFETCH(QStringList, refuse);
    QFETCH(QStringList, silent);
    QFETCH(QStringList, named);
    RecordingHost host;
    host.refuse = refuse;
    host.silent = silent;
    XelConfigSession session(host);
    host.session = &session;
    session.save(false);
    session.modelAnswered(QStringLiteral("XEL001"));
    QCOMPARE(host.written.size(), 76);
    QVERIFY(!host.busy);
    const QString log = host.log.join(QLatin1Char('\n'));
    if (named.isEmpty()) {
        QCOMPARE(host.logged(QStringLiteral(" - Settings written to the device")), 1);
        QVERIFY(host.boxes.isEmpty());
        QVERIFY(host.forgotten.isEmpty());
        return;
    }
    QCOMPARE(host.logged(QStringLiteral("Settings written to the device")), 0);
    if (!refuse.isEmpty())
        QVERIFY2(log.contains(QStringLiteral(" - The device refused %1 of 76 settings: ").arg(refuse.size())),
                 qPrintable(log));
    if (!silent.isEmpty())
        QVERIFY2(log.contains(QStringLiteral(" - No answer from the device to %1 of 76 settings: ").arg(silent.size())),
                 qPrintable(log));
    QCOMPARE(host.boxes.size(), 1);
    QVERIFY2(host.boxes.first().startsWith(
                 QStringLiteral("Depot: the device did not take %1 of 76 settings:\n").arg(named.size())),
             qPrintable(host.boxes.first()));
    for (const QString &n : std::as_const(named)) {
        const QString inLog = n.endsWith(QLatin1String(" (no answer)")) ? n.chopped(12) : n;
        QVERIFY2(log.contains(inLog), qPrintable(inLog + QLatin1Char('\n') + log));
        QVERIFY2(host.boxes.first().contains(n), qPrintable(host.boxes.first()));
    }
    // The SETs left without an answer are given up.
    QCOMPARE(host.forgotten.size(), silent.size());

    // A controller that refuses nearly everything: the box names the first
    // dozen and sends the operator to the log, which names all of them.
    RecordingHost most;
    XelConfigSession mostSession(most);
    most.session = &mostSession;
    for (const XelUpload::Set &set : XelUpload::settings(most.m_values).mid(8))
        most.refuse << set.oid.mid(int(qstrlen(Arc)));
    mostSession.save(false);
    mostSession.modelAnswered(QStringLiteral("XEL002"));
    QCOMPARE(most.logged(QStringLiteral(" - The device refused 68 of 76 settings: ")), 1);
    QCOMPARE(most.log.filter(QStringLiteral("refused")).first().count(QStringLiteral("(notWritable)")), 68);
    QCOMPARE(most.boxes.size(), 1);
    QCOMPARE(most.boxes.first().count(QStringLiteral("(notWritable)")), 12);
    QVERIFY(most.boxes.first().endsWith(QStringLiteral("... and 56 more (the form's log names them all)")));
}

void tst_XelConfigSession::downloadKeptWholeOrNotAtAll()
{
    {
        RecordingHost host;
        XelConfigSession session(host);
        session.startDownload();
        QVERIFY(session.downloading());
        QVERIFY(host.busy);
        QCOMPARE(host.queued, XelRequests::download());
        session.finishDownload();
        QCOMPARE(host.logged(QStringLiteral(" - Settings read from the device")), 1);
        QCOMPARE(host.saves, 1);
        QCOMPARE(host.rereads, 0);
        QVERIFY(!host.busy);
        QVERIFY(!session.downloading());
    }
    RecordingHost host;
    XelConfigSession session(host);
    host.queue({{QStringLiteral(".1.3.6.1.4.1.32473.5.6.1.0"), XelRequests::LoopState1}}); // the poll's own
    session.startDownload();
    host.m_node.name = QStringLiteral("Name from the device"); // the download's first answer
    const int failedAt = XelRequests::download().at(5).code;
    QVERIFY(!session.timedOut(failedAt));
    QVERIFY(!session.downloading());
    QCOMPARE(host.m_node.name, QStringLiteral("Depot"));
    QCOMPARE(host.saves, 0);
    QCOMPARE(host.rereads, 1);
    QCOMPARE(host.logged(QStringLiteral("Settings read from the device")), 0);
    QVERIFY(!host.busy);
    // The rest of the download is dropped; the poll's request stays.
    QCOMPARE(host.queued.size(), 1);
    QCOMPARE(host.queued.value(0).code, int(XelRequests::LoopState1));
    QCOMPARE(
        host.logged(QStringLiteral("Settings download failed (request %1 not answered)").arg(failedAt)), 1);
    // A time-out of a poll request outside a download ends nothing.
    QVERIFY(!session.timedOut(XelRequests::LoopState1));
    QCOMPARE(host.rereads, 1);
}

void tst_XelConfigSession::putOffAsksAgainOnlyAfterAChange()
{
    RecordingHost host;
    host.m_record.configHash = 10;
    XelConfigSession session(host);
    session.deviceChecksum(10);
    QCOMPARE(host.syncAsks, 0);
    session.deviceChecksum(11);
    QCOMPARE(host.syncAsks, 1);
    // The question waits for the operator: the poll goes on, and its reads,
    // the same difference or another, ask nothing more.
    QVERIFY(!host.busy);
    QVERIFY(session.questionWaits());
    session.deviceChecksum(13);
    session.deviceChecksum(11);
    QCOMPARE(host.syncAsks, 1);

    session.putOff();
    QVERIFY(!session.questionWaits());
    QVERIFY(!host.busy);
    session.deviceChecksum(11);
    session.deviceChecksum(11);
    QCOMPARE(host.syncAsks, 1);
    // The device changed again: asked.
    session.deviceChecksum(12);
    QCOMPARE(host.syncAsks, 2);
    session.putOff();
    // The station's side changed: asked, though the device's is the one put off.
    host.m_record.configHash = 20;
    session.deviceChecksum(12);
    QCOMPARE(host.syncAsks, 3);
    // Equal again: nothing to ask.
    session.deviceChecksum(20);
    QCOMPARE(host.syncAsks, 3);
}

void tst_XelConfigSession::answerEndsTheQuestion_data()
{
    QTest::addColumn<int>("answer"); // 0 take the device's, 1 write the station's, 2 put off
    QTest::addColumn<bool>("busy");
    QTest::newRow("take the device's settings") << 0 << true;
    QTest::newRow("write the station's settings") << 1 << true;
    QTest::newRow("put off") << 2 << false;
}

// The operator's answer ends the question: settings that move hold the poll
// until they have moved; a later difference asks anew.
void tst_XelConfigSession::answerEndsTheQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, busy);
    RecordingHost host;
    host.m_record.configHash = 10;
    XelConfigSession session(host);
    session.deviceChecksum(11);
    QCOMPARE(host.syncAsks, 1);
    QVERIFY(!host.busy);
    switch (answer) {
    case 0: session.startDownload(); break;
    case 1: session.checkModel(2); break;
    default: session.putOff(); break;
    }
    QVERIFY(!session.questionWaits());
    QCOMPARE(host.busy, busy);
    if (answer == 0) {
        session.finishDownload();
    } else if (answer == 1) {
        session.modelAnswered(QStringLiteral("XEL9"));
    }
    QVERIFY(!host.busy);
    session.deviceChecksum(12);
    QCOMPARE(host.syncAsks, 2);
}

void tst_XelConfigSession::checksumReadAcrossAWriteAsksNothing_data()
{
    QTest::addColumn<int>("mode"); // 1 a save, 2 the dialog's write, 0 a download
    QTest::addColumn<QString>("model"); // the model answered; null: the write is not reached
    QTest::addColumn<int>("asksAfter"); // questions of the read after it ended
    QTest::newRow("save written") << 1 << QStringLiteral("XEL002") << 0;
    QTest::newRow("synchronisation written") << 2 << QStringLiteral("XEL001") << 0;
    // Nothing written: the device keeps its settings, the station has others.
    QTest::newRow("save to an unknown model") << 1 << QStringLiteral("XEL9") << 1;
    QTest::newRow("download") << 0 << QString() << 0;
}

// A checksum read that was out when the station's settings changed (a save), or
// that comes while settings move between the two, asks nothing; the first read
// after them compares as ever.
void tst_XelConfigSession::checksumReadAcrossAWriteAsksNothing()
{
    QFETCH(int, mode);
    QFETCH(QString, model);
    QFETCH(int, asksAfter);
    RecordingHost host;
    host.m_record.configHash = 10;
    XelConfigSession session(host);
    session.deviceChecksum(10);
    if (mode == 0) {
        session.startDownload();
    } else {
        if (mode == 1) {
            host.m_record.configHash = 11; // the store's save gives the station's settings a new checksum
            session.save(false);
        } else {
            session.checkModel(2);
        }
        QVERIFY(host.isQueued(XelRequests::Model));
    }
    // The device still has its settings of before.
    session.deviceChecksum(10);
    session.deviceChecksum(12);
    QCOMPARE(host.syncAsks, 0);
    if (mode == 0) {
        host.m_record.configHash = 12; // the downloaded settings stored
        session.finishDownload();
        session.deviceChecksum(12);
        QCOMPARE(host.syncAsks, asksAfter);
        return;
    }
    session.modelAnswered(model);
    QVERIFY(!host.busy);
    // What the device has now: the station's settings when they were written.
    session.deviceChecksum(asksAfter ? 10 : host.m_record.configHash);
    QCOMPARE(host.syncAsks, asksAfter);
}

QTEST_GUILESS_MAIN(tst_XelConfigSession)
#include "tst_xelconfigsession.moc"
