// Feeds arbitrary server bytes to the SMTP reply reader, once at a time and once
// in small pieces: both must give the same replies, none beyond the bound.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdlib>

#include "notify/smtpreply.h"

namespace {

struct Outcome
{
    QList<SmtpReply> replies;
    bool overflowed = false;
};

void check(const SmtpReply &reply)
{
    if (reply.lines.isEmpty() || reply.code < -1 || reply.code > 999)
        std::abort();
    qsizetype bytes = 0;
    for (const QString &line : reply.lines) {
        if (line.contains(QLatin1Char('\n')))
            std::abort();
        bytes += line.size() + 1;
    }
    if (bytes > SmtpReplyReader::MaxReplyBytes)
        std::abort();
    // Only the last line may end the reply.
    for (qsizetype i = 0; i + 1 < reply.lines.size(); ++i) {
        if (reply.lines.at(i).size() < 4 || reply.lines.at(i).at(3) != QLatin1Char('-'))
            std::abort();
    }
    reply.offers(QStringLiteral("8BITMIME"));
    reply.text();
}

Outcome read(const QByteArray &bytes, qsizetype piece)
{
    Outcome out;
    SmtpReplyReader reader;
    for (qsizetype at = 0; at < bytes.size(); at += piece) {
        reader.feed(bytes.mid(at, piece));
        SmtpReply reply;
        while (reader.next(&reply)) {
            check(reply);
            out.replies.append(reply);
        }
    }
    out.overflowed = reader.overflowed();
    SmtpReply none;
    if (out.overflowed && reader.next(&none))
        std::abort();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Outcome whole = read(bytes, qMax<qsizetype>(1, bytes.size()));
    const Outcome pieces = read(bytes, qsizetype(size % 13) + 1);
    if (whole.overflowed != pieces.overflowed || whole.replies.size() != pieces.replies.size())
        std::abort();
    for (qsizetype i = 0; i < whole.replies.size(); ++i) {
        if (whole.replies.at(i).code != pieces.replies.at(i).code
            || whole.replies.at(i).lines != pieces.replies.at(i).lines)
            std::abort();
    }
    return 0;
}
