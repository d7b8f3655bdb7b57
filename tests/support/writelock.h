#pragma once

#include <QProcess>
#include <QString>

// Another program, a sqlite3 shell, that holds the write lock of a database
// file ("BEGIN IMMEDIATE;" and a row written, not committed) from take() on,
// until release() or the object goes (then ended by its PID if need be);
// given `letGoOnce`, it lets the lock go by itself once that file exists (it
// looks every 50 ms, for half a minute at most).
class WriteLock
{
public:
    WriteLock() = default;
    ~WriteLock() { release(); }
    WriteLock(const WriteLock &) = delete;
    WriteLock &operator=(const WriteLock &) = delete;

    // True once the shell holds the lock; it waits for a write of another
    // connection under way, and ends rather than say it holds a lock it
    // could not take.
    bool take(const QString &db, const QString &letGoOnce = QString());
    // Lets the lock go (if it still holds it) and ends the shell.
    void release();

private:
    QProcess m_holder;
    QString m_letGoOnce;
};
