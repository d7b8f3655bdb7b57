#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A view of a database file for read-only checks, in a private folder beside
// it: a second name of the file (a copy where the file system has no links)
// and, with `withLog`, a copy of its write-ahead log. The engine may make its
// own log and index there; the file's folder, its log and its index stay as
// they are. A connection that opens the view read-only cannot copy the log
// into the file. The folder goes when the view does.
class FileView
{
public:
    FileView(const QString &fileName, bool withLog);
    ~FileView();
    FileView(const FileView &) = delete;
    FileView &operator=(const FileView &) = delete;

    // The file to open read-only; empty with error() when none could be made.
    QString path() const { return m_path; }
    QString error() const { return m_error; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    QString m_error;
};
