#include "notify/messagefilereader.h"

#include <QDebug>
#include <QFile>

#include <cerrno>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// What a reader's threads share with it: the reader while it lives. A thread
// whose read ends posts its result to the reader under the lock, so the reader
// is not destroyed meanwhile; once it is gone, the result is dropped.
struct MessageFileReader::Link
{
    std::mutex mutex;
    MessageFileReader *reader = nullptr;
};

MessageFileReader::MessageFileReader(QObject *parent)
    : QObject(parent), m_link(std::make_shared<Link>()), m_read(&MessageFileReader::readFile)
{
    m_link->reader = this;
}

MessageFileReader::~MessageFileReader()
{
    // A thread still reading (a file that hangs) is not waited for.
    const std::lock_guard<std::mutex> lock(m_link->mutex);
    m_link->reader = nullptr;
}

void MessageFileReader::setRead(Read read)
{
    m_read = read ? std::move(read) : Read(&MessageFileReader::readFile);
}

bool MessageFileReader::start(const QString &path)
{
    if (m_reading)
        return false;
    m_reading = true;
    try {
        std::thread([link = m_link, read = m_read, path] {
            const Result result = read(path);
            const std::lock_guard<std::mutex> lock(link->mutex);
            if (MessageFileReader *reader = link->reader) {
                // Posted events of a reader that is destroyed later are dropped with it.
                QMetaObject::invokeMethod(
                    reader, [reader, path, result] { reader->done(path, result); }, Qt::QueuedConnection);
            }
        }).detach();
    } catch (const std::system_error &e) {
        qWarning() << "MessageFileReader" << "no thread for reading" << path << e.what();
        Result result;
        result.problem = Result::Failed;
        result.errorCode = e.code().value();
        QMetaObject::invokeMethod(
            this, [this, path, result] { done(path, result); }, Qt::QueuedConnection);
        return false;
    }
    return true;
}

void MessageFileReader::done(const QString &path, const Result &result)
{
    m_reading = false;
    emit finished(path, result);
}

MessageFileReader::Result MessageFileReader::readFile(const QString &path)
{
    Result result;
    const QByteArray name = QFile::encodeName(path);
    const auto fail = [&result](Result::Problem problem, int code) {
        result.problem = problem;
        result.errorCode = code;
        result.audio.clear();
        return result;
    };
    // Looked at before it is opened: opening a named pipe waits for a writer,
    // and a device may never end.
    struct stat before;
    if (::stat(name.constData(), &before) != 0)
        return fail(Result::Failed, errno);
    if (!S_ISREG(before.st_mode))
        return fail(Result::NotRegular, 0);
    // Replaced meanwhile by something else: the open does not wait, and what
    // was opened is looked at again.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fail(Result::Failed, errno);
    struct stat opened;
    if (::fstat(fd, &opened) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(Result::Failed, code);
    }
    if (!S_ISREG(opened.st_mode)) {
        ::close(fd);
        return fail(Result::NotRegular, 0);
    }
    const qint64 size = qBound(qint64(0), qint64(opened.st_size), MaxBytes);
    result.audio.resize(size);
    qint64 got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, result.audio.data() + got, size_t(size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int code = errno;
            ::close(fd);
            return fail(Result::Failed, code);
        }
        if (n == 0)
            break; // shorter than it was: what is there
        got += n;
    }
    ::close(fd);
    result.audio.truncate(got);
    return result;
}
