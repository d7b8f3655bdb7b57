#pragma once

#include <QString>

class QSqlDatabase;

// The marks by which the station tells whose write-ahead log lies beside its
// database (the rule itself is LogBelonging's). The engine takes any log it
// finds beside a file, whichever file it was written for, and reads the file
// through it: a log left by another database, or by this one before a copy
// was put back over it, makes the file look empty or damaged, and the first
// connection to close writes the log into it. So the station marks its files
// and reads the marks itself, from the file and from the log (EngineFormat),
// before the engine opens either.
//
// Two fields of the file's header carry the marks; no table or column changes,
// and older readers ignore them:
// - the application id (bytes 68 to 71) is the identity of the file's line of
//   states: a random number given when the file is made and again at each
//   start (once the log found beside it is taken; the start holds the file alone),
//   and a number of its own in each copy the station makes. It is written into
//   the file itself, never through the log, so a log that carries it never
//   lies legitimately beside a file without it: not beside a copy made before
//   that start (by the station or by hand, also one that another program
//   changed meanwhile), nor beside one the station made after it.
// - the user version (bytes 60 to 63) counts the station's commits in a run
//   that gave the file its identity: each commit that changes the file raises
//   it by one, in the same transaction, so each writes page 1 into the log.
//   The log's commits thus carry the numbers that follow the file's state they
//   were written on: a file holds a number from one below the log's first to
//   its last (the log's frames were copied into the file up to some commit),
//   and any other number is a copy of another state. A run that could not give
//   the file its identity (the disk ran full as it tried) counts nothing: its
//   log proves nothing by its marks.
namespace StoreIdentity {

// The file's identity as the connection reads it (0: none).
quint32 identityOf(QSqlDatabase &db);

// Gives the file a new identity, written into the file itself: the log is
// first copied into it and removed (the journal leaves the log for the write),
// and the journal is as it was afterwards. Only on a file whose log is known
// to be its own. False with the driver's error when another connection holds
// the file.
bool giveIdentity(QSqlDatabase &db, QString *error);

// Gives the database file `fileName`, which no connection holds and which has
// no log (a copy just made), a new identity in a connection of its own; the
// write is on the disk when it returns. False with the driver's error.
bool giveCopyIdentity(const QString &fileName, QString *error);

// A new random identity (never 0).
quint32 newIdentity();

} // namespace StoreIdentity
