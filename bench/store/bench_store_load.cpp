// The start-up of the main window on a large database: the schema check, the
// load of every node with its tree item and device form, and the first commit.
//   bench_store_load [file=/tmp/doz-bench-store.db3] (made by bench_store_history)
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QTcpServer>
#include <cstdio>

#include "app/mainwindow.h"

static quint16 freeUdp()
{
    QUdpSocket s;
    s.bind(QHostAddress::LocalHost, 0);
    return s.localPort();
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString file = app.arguments().value(1, QStringLiteral("/tmp/doz-bench-store.db3"));
    if (!QFile::exists(file)) {
        std::fprintf(stderr, "%s is missing: run bench_store_history first\n", qPrintable(file));
        return 1;
    }
    QTemporaryDir dir;
    QFile::link(file, dir.filePath(QStringLiteral("database.db3")));
    QDir::setCurrent(dir.path());
    StationPorts ports;
    ports.snmpRequest = freeUdp();
    ports.snmpTrap = freeUdp();
    ports.snmpAgent = freeUdp();
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    ports.xelLink = probe.serverPort();
    probe.close();

    QElapsedTimer t;
    t.start();
    auto *w = new MainWindow(nullptr, ports);
    const qint64 built = t.elapsed();
    std::printf("main window built with %lld nodes from %s in %lld ms\n", qint64(w->nodeRegistry().nodes.size()), qPrintable(file), built);
    w->storeController()->stopDatabaseWriter();
    delete w;
    return 0;
}
