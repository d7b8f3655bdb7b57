#pragma once

#include <QString>

class CheckProgress;

// The one rule by which the station takes a write-ahead log that lies beside
// its database, or refuses it as not the file's: a log is taken only when it
// provably continues this very file. The engine takes any log beside a file
// and the first connection to close writes it in; a log written on another
// state of the file (a copy put back over it, the station's own copy, a copy
// of a file that another program changed meanwhile, an older station's file)
// destroys the file that way. So it is judged before the engine opens the
// file for writing, on the file's header, the log's committed frames and,
// where the marks prove nothing, an engine check of the two together that
// reads them through views (FileView) and writes nothing anywhere.
//
// The proof by the marks (see StoreIdentity): the file has an identity, page 1
// in each committed frame of the log carries it, the log's commits are
// counted and the file's count lies in the log's range, and a file whose
// count is one of the log's commits begins with the header that commit wrote
// (a checkpoint copied it in, up to that commit). Without the proof (a file
// without identity, a log without counted commits: an older station's, a run
// that could not give the file its identity, another program's writes), the
// station's tables and root object must still be there once the log is read,
// and the whole file read through the log must pass the engine's full check
// ("PRAGMA integrity_check"), which takes time that grows with the file.
//
// The pair is judged only while no other program has the file open (the
// start waits for that, and takes no verdict given while another program came
// and went: OtherPrograms): the engine then builds the log's index anew from
// every frame of the log, as this rule reads it.
namespace LogBelonging {

struct Judgement
{
    enum Verdict {
        NoLog, // none, or nothing in it that the engine would read
        Proven, // the file's own by its marks
        Checked, // the file's own by the check of the whole file through it
        NotTheFiles, // refused: `why` says why; the log is to be moved away
        FileDamaged, // the file is damaged with or without the log: `why` has the findings
        NotChecked // no check could be made: `why` says why
    };
    Verdict verdict = NoLog;
    QString why;
};

// Judges the log beside `fileName` (the file's real name, not a link to it),
// which no other program has open. `connectionName` names the check's
// connections; `busyTimeoutMs` is how long they wait for a lock. Reads only;
// changes nothing in the file's folder (the views it reads through are gone
// when it returns). `progress` is told how far a check of the whole file has
// come, and stops it (NotChecked).
Judgement judge(const QString &fileName, const QString &connectionName, int busyTimeoutMs,
                CheckProgress *progress = nullptr);

} // namespace LogBelonging
