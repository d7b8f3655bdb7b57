#pragma once

#include <QString>
#include <QStringList>

// Reads a database file of the station with the sqlite3 shell, read-only: one
// line per row, the columns separated by '|'. Empty when the shell fails.
QStringList sqlRows(const QString &databasePath, const QString &select);
// The first column of the first row, or an empty text.
QString sqlValue(const QString &databasePath, const QString &select);
