#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// The recorded message of the voice calls ("tel_out.wav"), read away from the
// window thread: a file whose opening or reading never ends (a named pipe
// without a writer, a network mount that hangs) holds a thread of its own,
// never the station. One read at a time: while one has not ended no other is
// started, so a file that hangs holds one thread however many calls are made.
// A read that ends after its reader is gone is dropped.
//
// Only a regular file is read (a named pipe, a device, a folder or a socket is
// refused as a missing file is), opened without waiting for a writer, and at
// most MaxBytes of it: more than a call plays before its time-out.
class MessageFileReader : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 MaxBytes = 8 * 1024 * 1024;

    struct Result
    {
        enum Problem {
            Read,       // `audio` holds the file (at most MaxBytes)
            Failed,     // it could not be opened or read: `errorCode` (errno)
            NotRegular, // a named pipe, a device, a folder, a socket
        };
        Problem problem = Read;
        int errorCode = 0;
        QByteArray audio;
    };
    // What a read does with a path, on the reader's thread (readFile unless
    // a test sets its own).
    using Read = std::function<Result(const QString &path)>;

    explicit MessageFileReader(QObject *parent = nullptr);
    ~MessageFileReader() override;

    void setRead(Read read);
    // Starts reading `path` on a thread of its own. False, and nothing
    // started, while an earlier read has not ended (its `finished` comes when
    // it ends); false as well when no thread could be started (`finished`
    // then follows with the failure).
    bool start(const QString &path);
    // A read has been started and its `finished` has not come yet.
    bool reading() const { return m_reading; }

    // The file as the station plays it (see above).
    static Result readFile(const QString &path);

signals:
    // On the reader's own thread (the one it lives in), for the path it read.
    void finished(const QString &path, const MessageFileReader::Result &result);

private:
    struct Link;
    void done(const QString &path, const Result &result);

    std::shared_ptr<Link> m_link;
    Read m_read;
    bool m_reading = false;
};
