// What the allocator keeps of freed memory, with the station's limits: on the
// window thread's heap and on another thread's, after many small blocks and
// after one large block.
#include <QTest>

#include <thread>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/heaplimits.h"

class tst_HeapLimits : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void freedMemoryIsNotKept_data();
    void freedMemoryIsNotKept();
};

void tst_HeapLimits::initTestCase()
{
#ifndef __GLIBC__
    QSKIP("the limits are the C library's of glibc");
#endif
    HeapLimits::apply();
}

void tst_HeapLimits::freedMemoryIsNotKept_data()
{
    QTest::addColumn<bool>("otherThread");
    QTest::addColumn<int>("blockBytes");
    QTest::addColumn<int>("blocks");
    // The large blocks first, while the heaps hold little that they could reuse.
    QTest::newRow("one large block, this thread") << false << 12 * 1024 * 1024 << 1;
    QTest::newRow("one large block, another thread") << true << 12 * 1024 * 1024 << 1;
    // 48 MB: six times what a heap may keep.
    QTest::newRow("small blocks, this thread") << false << 64 * 1024 << 768;
    QTest::newRow("small blocks, another thread") << true << 64 * 1024 << 768;
}

// Blocks are taken and written (so that they are really there), then freed,
// newest first; what the allocator then holds beyond what it held before stays
// under the limit of a heap.
void tst_HeapLimits::freedMemoryIsNotKept()
{
#ifdef __GLIBC__
    QFETCH(bool, otherThread);
    QFETCH(int, blockBytes);
    QFETCH(int, blocks);
    size_t keptBefore = 0;
    size_t keptAfter = 0;
    size_t heldAtMost = 0;
    const auto work = [&] {
        keptBefore = mallinfo2().fordblks;
        std::vector<char *> taken;
        taken.reserve(size_t(blocks));
        for (int i = 0; i < blocks; ++i) {
            char *block = static_cast<char *>(malloc(size_t(blockBytes)));
            if (!block)
                break;
            for (int at = 0; at < blockBytes; at += 4096)
                block[at] = char(i);
            taken.push_back(block);
        }
        const struct mallinfo2 full = mallinfo2();
        heldAtMost = full.arena + full.hblkhd;
        for (auto it = taken.rbegin(); it != taken.rend(); ++it)
            free(*it);
        keptAfter = mallinfo2().fordblks;
    };
    if (otherThread)
        std::thread(work).join();
    else
        work();
    const size_t total = size_t(blockBytes) * size_t(blocks);
    QVERIFY2(heldAtMost >= total, qPrintable(QString::number(heldAtMost)));
    const size_t kept = keptAfter > keptBefore ? keptAfter - keptBefore : 0;
    QVERIFY2(kept <= HeapLimits::TrimBytes,
             qPrintable(QStringLiteral("%1 KiB of %2 KiB freed stay with the allocator")
                            .arg(kept / 1024).arg(total / 1024)));
#endif
}

QTEST_GUILESS_MAIN(tst_HeapLimits)
#include "tst_heaplimits.moc"
