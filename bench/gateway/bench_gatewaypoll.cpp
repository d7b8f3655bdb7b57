// Polls n simulated gateways (one snmpd answering on 127.0.0.2 onwards) every
// second, plus one silent device, for a bounded time, and reports per-device
// answers and time-outs. Usage: bench_gatewaypoll [devices=200] [seconds=40]
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "gateway/gatewayform.h"
#include "gatewaysimulator.h"
#include "peerprocess.h"
#include "core/gatewaydesc.h"
#include "snmp/snmpclient.h"

namespace {
// Counts an answer as an E1 state answer only while measuring and only when requestCode lies in 4
// to 19, the 16 codes of one cycle; it checks before handing the answer to the base form.
class CountingForm : public gatewayForm
{
public:
    using gatewayForm::gatewayForm;
    int processSnmpRequest(int reqId, int value, int index) override
    {
        if (measuring && requestCode >= 4 && requestCode <= 19)
            ++e1Answers;
        return gatewayForm::processSnmpRequest(reqId, value, index);
    }
    // Set by the warm-up timer; until then neither answers nor time-outs are counted.
    bool measuring = false;
    int e1Answers = 0;
    // Raised by the handler connected to the form's requestTimer in main.
    int timeouts = 0;
};

QString address(int i) { return QStringLiteral("127.0.%1.%2").arg((i + 2) / 256).arg((i + 2) % 256); }
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QApplication app(argc, argv);
    // At least one device; the run lasts 10 to 600 seconds.
    const int devices = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    const int seconds = argc > 2 ? std::clamp(std::atoi(argv[2]), 10, 600) : 40;

    QTemporaryDir dir;
    QStringList addresses;
    for (int i = 0; i < devices; ++i)
        addresses << address(i);
    // The simulator answers on every device address at this one port, and the client sends to it.
    const quint16 agentPort = PeerProcess::freeUdpPort();
    GatewaySimulator sim;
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
    // The live devices and one more address where nothing answers.
    std::vector<std::unique_ptr<GatewayDesc>> nodes;
    std::vector<std::unique_ptr<CountingForm>> forms;
    for (int i = 0; i <= devices; ++i) {
        auto node = std::make_unique<GatewayDesc>();
        node->type = GatewayDesc::Gateway;
        node->name = QStringLiteral("gw%1").arg(i);
        node->ipaddr = QHostAddress(i < devices ? address(i) : QStringLiteral("127.0.0.1"));
        auto form = std::make_unique<CountingForm>(node.get());
        // The node only points at its form; the form is owned by the forms vector.
        node->form = form.get();
        form->setSnmpClient(&client);
        CountingForm *f = form.get();
        QObject::connect(form->requestTimer, &QTimer::timeout, f, [f] {
            if (f->measuring)
                ++f->timeouts;
        });
        form->checkAddress();
        nodes.push_back(std::move(node));
        forms.push_back(std::move(form));
    }
    // Warm-up: type checks and the full sweep after them; then measure.
    const int warmup = std::min(seconds / 2, 30);
    QElapsedTimer clock;
    clock.start();
    // Zeroes every form's counters and restarts the clock, so the figures cover only the time
    // after warm-up.
    QTimer::singleShot(warmup * 1000, &app, [&] {
        for (auto &f : forms) {
            f->measuring = true;
            f->e1Answers = 0;
            f->timeouts = 0;
        }
        clock.restart();
    });
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    const double measured = clock.elapsed() / 1000.0;

    // Only the live devices, indices 0 to devices - 1, go into these figures.
    int minAnswers = INT_MAX, maxAnswers = 0, liveTimeouts = 0, confirmed = 0;
    for (int i = 0; i < devices; ++i) {
        minAnswers = std::min(minAnswers, forms[i]->e1Answers);
        maxAnswers = std::max(maxAnswers, forms[i]->e1Answers);
        liveTimeouts += forms[i]->timeouts;
        confirmed += forms[i]->typeConfirmed ? 1 : 0;
    }
    std::printf("%d gateways, interval 1 s, %.1f s measured after %d s warm-up\n", devices, measured, warmup);
    std::printf("type confirmed: %d of %d\n", confirmed, devices);
    // The ideal is 16 answers per second: 20 measured seconds give 320.
    std::printf("E1 state answers per live device: min %d, max %d (16 per cycle, ideal %.0f)\n", minAnswers,
                maxAnswers, 16 * measured);
    std::printf("time-outs on live devices: %d; on the silent device: %d\n", liveTimeouts, forms[devices]->timeouts);
    std::printf("SNMP client: %llu answers, %llu unexpected\n",
                static_cast<unsigned long long>(client.counters().answers),
                static_cast<unsigned long long>(client.counters().unexpectedAnswers));
    // The forms are removed before the simulator stops.
    forms.clear();
    sim.stop();
    return 0;
}
