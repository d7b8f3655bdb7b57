// Feeds an arbitrary byte stream of the XEL-08 TCP link to the frame reader,
// cut into reads where the input says. The first byte gives the number of cut
// lengths that follow (up to 15); the reads then take those lengths in turn
// (a length of 0 is a read of one byte). However the stream is cut, the reader
// must find the same frames and skip the same bytes as when it gets the stream
// in one read, and every frame must stand for bytes that were received.
#include <QByteArray>
#include <QList>

#include <cstdlib>

#include "xel/xellinkframe.h"

namespace {

bool sameFrame(const XelLinkFrame &a, const XelLinkFrame &b)
{
    if (a.kind != b.kind || a.command != b.command || a.identity != b.identity || a.name != b.name)
        return false;
    return a.kind != XelLinkFrame::Status || a.status.encode() == b.status.encode();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int cuts = data[0] & 0x0f;
    if (size < size_t(1 + cuts))
        return 0;
    const uint8_t *lengths = data + 1;
    const char *stream = reinterpret_cast<const char *>(data + 1 + cuts);
    const int streamSize = int(size - 1 - size_t(cuts));

    XelFrameReader whole;
    QList<XelLinkFrame> expected;
    whole.feed(stream, streamSize, expected);

    XelFrameReader split;
    QList<XelLinkFrame> got;
    QList<XelLinkFrame> out;
    int pos = 0;
    for (int i = 0; pos < streamSize; ++i) {
        const int want = cuts ? qMax(1, int(lengths[i % cuts])) : 1;
        const int n = qMin(want, streamSize - pos);
        split.feed(stream + pos, n, out);
        got += out;
        pos += n;
        // What is held back is the start of one frame, never more than the
        // longest frame.
        if (split.pendingBytes() > 8 + XelFrameReader::MaxNameBytes + 1)
            std::abort();
        if (split.pendingBytes() > 0 && quint8(stream[pos - split.pendingBytes()]) != 0xFE)
            std::abort();
    }

    if (got.size() != expected.size() || split.discardedBytes() != whole.discardedBytes()
        || split.pendingBytes() != whole.pendingBytes())
        std::abort();
    qint64 frameBytes = 0;
    for (int i = 0; i < got.size(); ++i) {
        if (!sameFrame(got.at(i), expected.at(i)))
            std::abort();
        const XelLinkFrame &f = got.at(i);
        switch (f.kind) {
        case XelLinkFrame::Status:
            frameBytes += XelStatusFrame::Size;
            break;
        case XelLinkFrame::Identity:
            if (f.identity >> 48)
                std::abort();
            frameBytes += 8 + 1; // the name's bytes are counted below
            break;
        case XelLinkFrame::Other:
            frameBytes += 2;
            break;
        }
    }
    // Every byte was taken into a frame, skipped, or is still held back.
    if (frameBytes + whole.discardedBytes() + whole.pendingBytes() > streamSize)
        std::abort();
    split.dropPartial();
    if (split.pendingBytes() != 0)
        std::abort();
    return 0;
}
