#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include "store/storerows.h"

// The station's database file as a test lays it out before the station starts:
// made by the event store with the schema of this version, then the node rows
// and any further rows (XEL-08 settings, probes), each bound as the station
// binds them.

// The root object "Objects" (id 0), as a fresh station stores it.
NodeRow rootObjectRow();

// Makes `path` (no file yet, or an empty one) with `nodes` in their order and
// then `more`. False, with the step that failed and the driver's words in
// `error` when it is given, where anything failed.
bool prepareStationDatabase(const QString &path, const QList<NodeRow> &nodes,
                            const QList<SqlStatement> &more = {}, QString *error = nullptr);

// The b-tree pages of a table or an index of a database file that no program
// has open, read from the file itself (for a test that damages one): its root
// and, when the root is an inner page, the pages the root points to, in key
// order.
struct StoredPages
{
    int pageSize = 0;
    int root = 0;        // 0: no such table or index
    QList<int> children; // empty when the root is the only page
};
StoredPages storedPages(const QString &path, const QString &name);

// The leaves of a table or an index of such a file: the inner page found
// down the middle of its tree whose children are leaves (in `root`), and
// those leaves in key order. No children when the tree is a single page.
StoredPages leafPages(const QString &path, const QString &name);

// Swaps pages `a` and `b` of the file (the first is 1), as a write that lost
// its way would leave them: each well formed, in the other's place.
bool swapPages(const QString &path, int a, int b, int pageSize);

// Overwrites page `page` (the first is 1) of the file with `fill` bytes.
// `mapped`: through a shared mapping of the file, as a write that the file
// system does not tell (a failing disk, another machine) shows in the file.
bool overwritePage(const QString &path, int page, int pageSize, char fill = '\x5a', bool mapped = false);

// Where the database file `a` differs from `b` beyond the fields of the
// header that a start of the station writes into a file it holds alone (its
// change counter, count of commits, identity, the number the version is valid
// for and the engine's version; see StoreIdentity): empty where it does not,
// else the first byte that differs, or the sizes.
QString differenceBeyondStartMarks(const QByteArray &a, const QByteArray &b);

// A station database file, its write-ahead log and the log's index, as bytes
// (empty where there is none).
struct StationFiles
{
    QByteArray file;
    QByteArray log;
    QByteArray index;
};
StationFiles readStationFiles(const QString &path);
// Writes `files` as `path`, its log and the log's index; removes those that
// are empty in `files`.
bool writeStationFiles(const QString &path, const StationFiles &files);

// Runs the station's store on `path` (an existing database), stores `commits`
// commits of `eventsPerCommit` events and gives in `left` the files as a run
// killed right after its last commit leaves them. Nothing of the log is copied
// into the file meanwhile (no checkpoint, no bound on the log), so the log
// holds every commit of the run. With `copy`, the station's own copy is made
// into it after the first half of the commits. The store then ends as usual.
bool killedRunFiles(const QString &path, int commits, StationFiles *left, const QString &copy = QString(),
                    int eventsPerCommit = 200);

// The file of `files` as a checkpoint leaves it when it is cut short right
// after writing page 1 (it copies the log's pages in page order): page 1 as
// the log's last commit holds it. False when the log holds no page 1.
bool cutCheckpointAfterPage1(StationFiles *files);
