// Polls n simulated XEL-08 controllers (one snmpd answering on 127.0.0.2 onwards)
// every second, plus one silent device, for a bounded time; reports answers and
// time-outs per device and the station's CPU time.
// Usage: bench_xelpoll [devices=200] [seconds=40]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <vector>

#include "benchprocess.h"
#include "peerprocess.h"
#include "core/gatewaydesc.h"
#include "core/xeldesc.h"
#include "snmp/snmpclient.h"
#include "xel/xelform.h"
#include "xel/xelrequests.h"
#include "xelsimulator.h"

namespace {
// Counts answers to the four loop-state requests, LoopState1 to LoopState1 + 3. An answer counts
// only while measuring and only if its reqId matches the form's current request. The answer is
// then handled as usual. timeouts is raised from outside, through requestTimer.
class CountingForm : public XelForm
{
public:
    using XelForm::XelForm;
    int processSnmpRequest(int reqId, int value, int index) override
    {
        if (measuring && reqId == requestId && requestCode >= XelRequests::LoopState1
            && requestCode <= XelRequests::LoopState1 + 3)
            ++loopAnswers;
        return XelForm::processSnmpRequest(reqId, value, index);
    }
    bool measuring = false;
    int loopAnswers = 0;
    int timeouts = 0;
};

QString address(int i) { return QStringLiteral("127.0.%1.%2").arg((i + 2) / 256).arg((i + 2) % 256); }
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    if (qEnvironmentVariableIsEmpty("DOZ_SOURCE_DIR"))
        qputenv("DOZ_SOURCE_DIR", DOZ_BENCH_SOURCE_DIR);
    QApplication app(argc, argv);
    // Device numbers that are zero or not numbers become 1. Seconds are clamped to between 10 and
    // 600.
    const int devices = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int seconds = argc > 2 ? std::clamp(std::atoi(argv[2]), 10, 600) : 40;

    QTemporaryDir dir;
    QStringList addresses;
    for (int i = 0; i < devices; ++i)
        addresses << address(i);
    const quint16 agentPort = PeerProcess::freeUdpPort();
    XelSimulator sim;
    if (!sim.start(addresses, agentPort, dir.path())) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    SnmpClient client;
    client.setAgentPort(agentPort);
    if (client.bindSockets(PeerProcess::freeUdpPort(), PeerProcess::freeUdpPort()) != SnmpClient::Bound) {
        std::fprintf(stderr, "cannot bind the SNMP sockets\n");
        return 1;
    }
    std::vector<std::unique_ptr<GatewayDesc>> nodes;
    std::vector<std::unique_ptr<XelDesc>> records;
    std::vector<std::unique_ptr<CountingForm>> forms;
    for (int i = 0; i <= devices; ++i) {
        auto node = std::make_unique<GatewayDesc>();
        auto record = std::make_unique<XelDesc>();
        node->type = GatewayDesc::Xel;
        node->name = QStringLiteral("xel%1").arg(i);
        node->ipaddr = QHostAddress(i < devices ? address(i) : QStringLiteral("127.0.0.1"));
        node->xelDesc = record.get();
        auto form = std::make_unique<CountingForm>(node.get());
        node->form = form.get();
        form->setSnmpClient(&client);
        CountingForm *f = form.get();
        // Each requestTimer timeout is counted as a time-out, but only during the measured period.
        QObject::connect(form->requestTimer, &QTimer::timeout, f, [f] {
            if (f->measuring)
                ++f->timeouts;
        });
        form->checkAddress();
        nodes.push_back(std::move(node));
        records.push_back(std::move(record));
        forms.push_back(std::move(form));
    }
    // The warm-up is half the run, capped at 20 s. 40 s gives 20, 10 s gives 5, and 600 s gives
    // 20. When it ends, every form's counters, the CPU reading and the clock are reset.
    const int warmup = std::min(seconds / 2, 20);
    QElapsedTimer clock;
    double cpuAtStart = 0;
    clock.start();
    QTimer::singleShot(warmup * 1000, &app, [&] {
        for (auto &f : forms) {
            f->measuring = true;
            f->loopAnswers = 0;
            f->timeouts = 0;
        }
        cpuAtStart = cpuSeconds();
        clock.restart();
    });
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double measured = clock.elapsed() / 1000.0;
    const double cpu = cpuSeconds() - cpuAtStart;

    // Only the live devices, indices 0 to devices - 1, are summed. The silent device at index
    // devices is reported on its own.
    int minAnswers = INT_MAX, maxAnswers = 0, liveTimeouts = 0, confirmed = 0;
    for (int i = 0; i < devices; ++i) {
        minAnswers = std::min(minAnswers, forms[i]->loopAnswers);
        maxAnswers = std::max(maxAnswers, forms[i]->loopAnswers);
        liveTimeouts += forms[i]->timeouts;
        confirmed += forms[i]->typeConfirmed ? 1 : 0;
    }
    std::printf("%d XEL-08s, interval 1 s, %.1f s measured after %d s warm-up\n", devices, measured, warmup);
    std::printf("type confirmed: %d of %d\n", confirmed, devices);
    std::printf("loop state answers per live device: min %d, max %d (4 per cycle, ideal %.0f)\n", minAnswers,
                maxAnswers, 4 * measured);
    std::printf("time-outs on live devices: %d; on the silent device: %d\n", liveTimeouts, forms[devices]->timeouts);
    std::printf("station CPU: %.1f %% of one core\n", 100.0 * cpu / measured);
    // The forms are destroyed first, while the nodes, records and client they point to still
    // exist.
    forms.clear();
    sim.stop();
    if (confirmed == 0) {
        // No figure above means anything when the simulator never answered.
        std::fprintf(stderr, "no device confirmed its type: the simulator did not answer (agent script missing?)\n");
        return 1;
    }
    return 0;
}
