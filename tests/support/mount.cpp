/*
 * Runs mount and umount as child processes for a test and keeps the mount point, so that the
 * destructor undoes what was mounted; also fills a file system to its end. A command counts as
 * done only when it exits normally with code 0 within 20 seconds.
 */
#include "mount.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QThread>

namespace {

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(20000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

} // namespace

Mount::~Mount()
{
    unmount();
}

bool Mount::tmpfs(const QString &point, const QString &size)
{
    if (!run(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                       QStringLiteral("size=") + size, QStringLiteral("tmpfs"), point}))
        return false;
    m_point = point;
    return true;
}

bool Mount::readOnly(const QString &source, const QString &point)
{
    if (!run(QStringLiteral("mount"), {QStringLiteral("--bind"), source, point}))
        return false;
    // The point is kept before the remount, so that a bind whose read-only remount fails is still
    // unmounted later.
    m_point = point;
    return run(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), point});
}

bool Mount::unmount()
{
    if (m_point.isEmpty())
        return true;
    const QString point = m_point;
    // Cleared before any try, so that a later call or the destructor never unmounts this point
    // again, whatever the outcome.
    m_point.clear();
    // A moment's use elsewhere can make the mount busy.
    for (int i = 0; i < 10; ++i) {
        if (run(QStringLiteral("umount"), {point}))
            return true;
        QThread::msleep(100);
    }
    run(QStringLiteral("umount"), {QStringLiteral("-l"), point});
    return false;
}

bool fillFileSystem(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray chunk(4096, 'f');
    bool full = false;
    for (int i = 0; i < 100000 && !full; ++i)
        full = f.write(chunk) != chunk.size() || !f.flush();
    f.close();
    return full;
}
