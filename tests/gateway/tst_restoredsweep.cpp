// A device that comes back after it was lost is swept once: the gateway's and the
// XEL-08's forms, whether they had confirmed the device's type before the loss or
// never heard from it. The forms have no address, so nothing goes out: the test
// takes each queued request itself and answers it as the device would.
#include <QLoggingCategory>
#include <QSet>
#include <QTest>

#include "core/eventcodes.h"
#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "gateway/gatewayform.h"
#include "snmp/snmpclient.h"
#include "xel/xelform.h"

namespace {

constexpr int kReqId = 4711;
constexpr int kTypeCode = 150; // the type read of both forms
constexpr int kMaxAnswers = 20000;

// Counts the sweeps the form starts.
template <typename Form>
class Counting : public Form
{
public:
    using Form::Form;
    void startPolling() override
    {
        ++sweeps;
        Form::startPolling();
    }
    int sweeps = 0;
};

struct Device
{
    virtual ~Device() = default;
    BaseDevice *form = nullptr;
    virtual int sweeps() const = 0;
    virtual void resetSweeps() = 0;
    virtual void pollTick() = 0;
    int typeValue = 0;
};

template <typename Form>
struct DeviceOf : Device
{
    explicit DeviceOf(GatewayDesc *node, int type)
    {
        counting = new Counting<Form>(node);
        node->form = counting;
        form = counting;
        typeValue = type;
    }
    ~DeviceOf() override { delete counting; }
    int sweeps() const override { return counting->sweeps; }
    void resetSweeps() override { counting->sweeps = 0; }
    void pollTick() override
    {
        counting->setPollCountdown(0);
        counting->pollTick();
    }
    Counting<Form> *counting = nullptr;
};

// The first request that waits in the queue twice (code and identifier), or an
// empty text.
QString queuedTwice(const BaseDevice *form)
{
    QSet<QPair<int, QByteArray>> seen;
    for (const RequestItem *item : form->requestQueue()) {
        const QPair<int, QByteArray> key(item->code, item->oid ? item->oid->toByteArray() : QByteArray());
        if (seen.contains(key))
            return QStringLiteral("%1 %2").arg(item->code).arg(item->oid ? item->oid->toDotted() : QString());
        seen.insert(key);
    }
    return QString();
}

// Answers the head of the queue as the device would (its type to the type read,
// 0 to anything else) until the queue is empty; the count of answers, or -1 when
// the queue did not empty within the bound. Whenever an answer queued more, the
// queue is checked for a request waiting twice (`twice`, the first found).
int answerAll(Device &d, QString *twice = nullptr)
{
    BaseDevice *form = d.form;
    for (int n = 0; n < kMaxAnswers; ++n) {
        if (form->requestQueue().isEmpty())
            return n;
        const qsizetype before = form->requestQueue().size();
        RequestItem *item = form->takeNextRequest();
        const int code = item->code;
        delete item;
        form->setRequestId(kReqId);
        form->setRequestCode(code);
        form->setRequestPending(true);
        form->processSnmpRequest(kReqId, code == kTypeCode ? d.typeValue : 0, 1);
        if (twice && twice->isEmpty() && form->requestQueue().size() >= before)
            *twice = queuedTwice(form);
    }
    return -1;
}

void loseConnection(BaseDevice *form)
{
    for (uint k = 0; k < form->lostThreshold(); ++k)
        form->setLostConnection(true);
}

} // namespace

class TestRestoredSweep : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false")); }
    void restoredSweepsOnce_data();
    void restoredSweepsOnce();
};

void TestRestoredSweep::restoredSweepsOnce_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("confirmedBefore");
    QTest::newRow("gateway, never answered before") << int(GatewayDesc::Gateway) << false;
    QTest::newRow("gateway, confirmed before") << int(GatewayDesc::Gateway) << true;
    QTest::newRow("XEL-08, never answered before") << int(GatewayDesc::Xel) << false;
    QTest::newRow("XEL-08, confirmed before") << int(GatewayDesc::Xel) << true;
}

void TestRestoredSweep::restoredSweepsOnce()
{
    QFETCH(int, kind);
    QFETCH(bool, confirmedBefore);
    GatewayDesc node;
    XelDesc record;
    node.type = quint8(kind);
    node.name = QStringLiteral("dev");
    node.id = 7;
    node.stopComm = true;
    std::unique_ptr<Device> d;
    if (kind == GatewayDesc::Xel) {
        node.xelDesc = &record;
        d = std::make_unique<DeviceOf<XelForm>>(&node, 3);
    } else {
        d = std::make_unique<DeviceOf<gatewayForm>>(&node, 2);
    }
    BaseDevice *form = d->form;
    SnmpClient client; // never bound: the form has no address and sends nothing
    form->setSnmpClient(&client);
    QStringList events;
    QObject::connect(form, &BaseDevice::msgToMain, form, [&events, form](GatewayDesc *) {
        events << QString::number(form->currentEvent().code);
    });

    if (confirmedBefore) {
        QVERIFY(answerAll(*d) >= 0);
        QVERIFY(form->typeConfirmed());
        QCOMPARE(d->sweeps(), 1);
        d->resetSweeps();
    }
    // The site goes dark: the form is lost, and its tick queues what it polls
    // (the type read when it never confirmed the type).
    loseConnection(form);
    QVERIFY(form->isConnectionLost());
    d->pollTick();
    QVERIFY(!form->requestQueue().isEmpty());
    events.clear();

    // The device answers again, everything it is asked.
    QString twice;
    const int answered = answerAll(*d, &twice);
    QVERIFY2(answered >= 0, "the queue never emptied");
    QVERIFY2(twice.isEmpty(), qPrintable(QStringLiteral("queued twice: ") + twice));
    QVERIFY(!form->isConnectionLost());
    QVERIFY(form->typeConfirmed());
    QCOMPARE(events.count(QString::number(EventCode::ConnectionRestored)), 1);
    QCOMPARE(events.count(QString::number(EventCode::ConnectionLost)), 0);
    QCOMPARE(d->sweeps(), 1);
}

QTEST_MAIN(TestRestoredSweep)
#include "tst_restoredsweep.moc"
