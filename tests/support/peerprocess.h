#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// A helper process that a test starts (snmpd, an SMTP server, socat, Xvfb ...).
// It is ended by its own PID when the object goes, never by name.
class PeerProcess
{
public:
    PeerProcess() = default;
    ~PeerProcess();
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    // Starts the program; returns false (with errorString()) when it does not start.
    bool start(const QString &program, const QStringList &args,
               const QStringList &extraEnv = QStringList(), const QString &workDir = QString());
    // Waits until the process has printed `marker` on stdout or stderr.
    bool waitForOutput(const QByteArray &marker, int timeoutMs = 10000);
    // SIGTERM, then SIGKILL after `graceMs`; waits for the PID to vanish.
    void stop(int graceMs = 5000);
    // Waits up to `timeoutMs` for the process to end (by itself, or by a
    // signal sent to pid()); true once it has ended.
    bool waitForEnd(int timeoutMs);
    void pause();   // SIGSTOP
    void resume();  // SIGCONT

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
