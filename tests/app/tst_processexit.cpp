// The program's own exit(): a library's exit() on the thread that armed the
// handler runs it while every static object is still there, and the process
// ends with the handler's code, no exit handler after it; on another thread,
// in a child that fork() made, or with nothing armed, it is the C library's
// exit(). Each case runs in a process of its own (this program, started again
// with the case's name).
#include <QByteArray>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/processexit.h"

namespace {

using CallExit = void (*)(int);

// The library's exit(), bound as the dynamic linker binds it for a plugin.
CallExit libraryCallExit()
{
    void *library = dlopen(DOZ_EXIT_CALLER, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::printf("no library: %s\n", dlerror());
        return nullptr;
    }
    return reinterpret_cast<CallExit>(dlsym(library, "dozCallExit"));
}

// A function-local static made after the handler was armed, as the station's
// texts and patterns are: the C library's exit() destroys it before the exit
// handlers registered earlier run.
const QRegularExpression &phonePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\+?[0-9]{1,20}$"));
    return pattern;
}

CallExit g_callExit = nullptr;

int handler(void *context, int status)
{
    std::printf("handler %s %d %s;", static_cast<const char *>(context), status,
                phonePattern().match(QStringLiteral("+1001")).hasMatch() ? "whole" : "destroyed");
    if (qstrcmp(static_cast<const char *>(context), "again") == 0)
        g_callExit(5); // an event loop inside the handler would do it
    return 7;
}

void atExit()
{
    std::printf("exit handlers;");
    std::fflush(stdout);
}

// One case, in this process; it ends the process.
int runCase(const QByteArray &name)
{
    g_callExit = libraryCallExit();
    if (!g_callExit)
        return 90;
    std::atexit(atExit);
    ProcessExit::arm(handler, const_cast<char *>(name == "again" ? "again" : "armed"));
    phonePattern();
    // Without a newline: stdio's buffer is flushed at the end.
    std::printf("running;");
    if (name == "disarmed")
        ProcessExit::disarm();
    if (name == "other thread") {
        std::thread other([] { g_callExit(3); });
        other.join();
        return 91;
    }
    if (name == "forked child") {
        // The child's one thread bears the armed thread's name.
        std::fflush(stdout);
        const pid_t child = ::fork();
        if (child == 0)
            g_callExit(4);
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
            return 93;
        std::printf("child %d;", WEXITSTATUS(status));
    }
    g_callExit(1);
    return 92;
}

} // namespace

class tst_ProcessExit : public QObject
{
    Q_OBJECT
private slots:
    void theLibrariesExitIsTheProgramsOwn();
    void exitFromALibrary_data();
    void exitFromALibrary();
};

void tst_ProcessExit::theLibrariesExitIsTheProgramsOwn()
{
    QVERIFY(ProcessExit::intercepts());
}

void tst_ProcessExit::exitFromALibrary_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("on the armed thread: the handler, while all is whole, and its code")
        << QByteArray("armed") << 7 << QByteArray("running;handler armed 1 whole;");
    QTest::newRow("on another thread: the C library's exit")
        << QByteArray("other thread") << 3 << QByteArray("running;exit handlers;");
    QTest::newRow("in a child made by fork(): the C library's exit; the parent's stays armed")
        << QByteArray("forked child") << 7 << QByteArray("running;exit handlers;child 4;handler armed 1 whole;");
    QTest::newRow("disarmed: the C library's exit")
        << QByteArray("disarmed") << 1 << QByteArray("running;exit handlers;");
    QTest::newRow("exit inside the handler: the process ends at once with that code")
        << QByteArray("again") << 5 << QByteArray("running;handler again 1 whole;");
}

void tst_ProcessExit::exitFromALibrary()
{
    QFETCH(QByteArray, name);
    QFETCH(int, code);
    QFETCH(QByteArray, output);
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--case"), QString::fromLatin1(name)});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.readAll(), output);
    QCOMPARE(child.exitCode(), code);
}

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--case") == 0)
        return runCase(argv[2]);
    QCoreApplication app(argc, argv);
    tst_ProcessExit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_processexit.moc"
