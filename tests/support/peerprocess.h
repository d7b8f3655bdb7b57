#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// A helper process that a test starts (snmpd, an SMTP server, socat, Xvfb ...).
// It is ended by its own PID when the object goes, never by name.
//
// Each runs in a process group of its own, so that what is sent to the test's
// group never reaches it: a peer paused to play a device that stopped
// answering stays paused until the test resumes it. In the test's group it
// would be woken by a SIGCONT sent to the group: a shell's or a supervisor's,
// or the kernel's SIGHUP and SIGCONT to a group that holds a stopped process
// once no member has a parent outside the group any more (the command that
// started the run in the background has returned). It would then answer.
// As a signal that ends the test's group no longer reaches the peer, the peer
// gets SIGTERM when the test ends, however it ends (killed at its time limit,
// or with its group).
class PeerProcess
{
public:
    PeerProcess() = default;
    ~PeerProcess();
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    // Starts the program; returns false (with errorString()) when it does not
    // start. Called on the test's main thread.
    bool start(const QString &program, const QStringList &args,
               const QStringList &extraEnv = QStringList(), const QString &workDir = QString());
    // Waits until the process has printed `marker` on stdout or stderr.
    bool waitForOutput(const QByteArray &marker, int timeoutMs = 10000);
    // SIGTERM, then SIGKILL after `graceMs`; waits for the PID to vanish.
    void stop(int graceMs = 5000);
    // Waits up to `timeoutMs` for the process to end (by itself, or by a
    // signal sent to pid()); true once it has ended.
    bool waitForEnd(int timeoutMs);
    // SIGSTOP, then waits (5 s at most) until the peer has stopped: it sends
    // nothing more from then on. True once it is stopped.
    bool pause();
    void resume();  // SIGCONT
    // Whether the peer is stopped now (paused, and not resumed since by anyone).
    bool isStopped() const;

    qint64 pid() const;
    bool isRunning() const;
    QByteArray output() const;
    QString errorString() const { return m_error; }

    // Our environment with `extra` ("NAME=value" each) on top: a name that `extra`
    // sets replaces ours, so a peer gets its own HOME, XDG_RUNTIME_DIR or bus.
    static QStringList environmentWith(const QStringList &extra);
    // Finds a program on PATH or in /usr/sbin, /usr/bin; empty when missing.
    static QString findProgram(const QString &name);
    // A UDP or TCP port, free a moment ago on every local address, outside the
    // range the kernel picks from for port 0 and outgoing connections.
    static quint16 freeUdpPort();
    static quint16 freeTcpPort();

private:
    QProcess *m_proc = nullptr;
    mutable QByteArray m_output;
    QString m_error;
};

// Reads the standard output of `process` (one the test started and talks to,
// such as a sqlite3 shell) until it holds `marker`, for up to `timeoutMs`; all
// that it read.
QByteArray readOutputUntil(QProcess &process, const QByteArray &marker, int timeoutMs = 20000);

// Gives `script` to a shell that the test started and talks to (the sqlite3
// shell) and reads its standard output until the shell has run it, for up to
// `timeoutMs`: what the script printed, trimmed.
QByteArray shellAnswer(QProcess &shell, const QByteArray &script, int timeoutMs = 20000);
