#pragma once

#include <QString>

// A mount made by a test (needs root) and undone when the object goes, also
// when the test fails half-way.
class Mount
{
public:
    Mount() = default;
    ~Mount();
    Mount(const Mount &) = delete;
    Mount &operator=(const Mount &) = delete;

    // A tmpfs of `size` (for example "2m") on `point`.
    bool tmpfs(const QString &point, const QString &size);
    // `source` (a folder or a file) seen read-only at `point`.
    bool readOnly(const QString &source, const QString &point);
    // Undoes the mount now: a few tries while it is busy, then a lazy unmount
    // so that nothing is left behind. False when only the lazy one worked.
    bool unmount();

private:
    QString m_point;
};

// Writes `fileName` until its file system is full; false when the file cannot
// be made or the file system never ran full.
bool fillFileSystem(const QString &fileName);
