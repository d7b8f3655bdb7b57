/*
 * Holds a database's write lock from a sqlite3 child process: take() writes it a script and
 * succeeds only if "held" appears in its output within ten seconds; release() rolls back, quits
 * and kills the shell if it has not ended ten seconds later.
 */
#include "writelock.h"

#include <QByteArray>
#include <QFile>

#include "peerprocess.h"

bool WriteLock::take(const QString &db, const QString &letGoOnce)
{
    m_holder.start(QStringLiteral("sqlite3"), {db});
    if (!m_holder.waitForStarted(10000))
        return false;
    // With .bail on the shell ends at the first failing statement, so "held" is printed only after
    // BEGIN IMMEDIATE and the insert have both succeeded.
    QByteArray script = ".timeout 10000\n.bail on\nBEGIN IMMEDIATE;\nINSERT INTO logdata(id, type) VALUES (1, 1);\n"
                        ".print held\n";
    m_letGoOnce = letGoOnce;
    if (!letGoOnce.isEmpty())
        script += ".shell for i in $(seq 600); do [ -e " + QFile::encodeName(letGoOnce)
                  + " ] && break; sleep 0.05; done\nROLLBACK;\n.print released\n";
    m_holder.write(script);
    return readOutputUntil(m_holder, "held", 10000).contains("held");
}

void WriteLock::release()
{
    if (m_holder.state() == QProcess::NotRunning)
        return;
    // The shell's loop that waits for the file ends by itself, not after the
    // shell is gone.
    if (!m_letGoOnce.isEmpty() && !QFile::exists(m_letGoOnce)) {
        QFile flag(m_letGoOnce);
        (void)flag.open(QIODevice::WriteOnly);
    }
    m_holder.write("ROLLBACK;\n.quit\n");
    m_holder.closeWriteChannel();
    if (!m_holder.waitForFinished(10000)) {
        m_holder.kill();
        m_holder.waitForFinished(5000);
    }
}
