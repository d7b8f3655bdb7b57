#pragma once

#include <QString>

class CheckProgress;
class FileHold;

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
// While another program has the file open, the engine reads the log through
// that program's index of it ("-shm"), which counts frames as copied into the
// file by a checkpoint: those are read from the file, not from the log. So the
// pair is judged as the engine will read it: every page that the index counts
// as copied must be in the file as the log holds it (a copy put back while the
// other program had the file open lacks them); then the rule above holds as
// for a file nobody else has open. The pair is read under a hold (FileHold),
// so that no checkpoint of another program changes the file meanwhile, and
// every verdict is given on one state of the pair that existed. A refusal
// while another program has the file open never asks for its log to be moved:
// that program uses it.
namespace LogBelonging {

struct Judgement
{
    enum Verdict {
        NoLog, // none, or nothing in it that the engine would read
        Proven, // the file's own by its marks
        Checked, // the file's own by the check of the whole file through it
        NotTheFiles, // refused: `why` says why; the log is to be moved away
        HeldByOthers, // refused while another program has the file open: `why` says why; the log is that program's to use
        FileDamaged, // the file is damaged with or without the log: `why` has the findings
        NotChecked // no check could be made: `why` says why
    };
    Verdict verdict = NoLog;
    QString why;
};

// Judges the log beside `fileName` (the file's real name, not a link to it).
// `connectionName` names the check's connections; `busyTimeoutMs` is how long
// they wait for another program's lock. Reads only; changes nothing in the
// file's folder (the views it reads through are gone when it returns).
// `progress` is told how far a check of the whole file has come and why it
// runs, and stops it (NotChecked). `hold`: the caller's hold on the file, kept
// for the checks that follow (taken again where a program opened the file
// meanwhile); without one, the judgement holds the file itself.
Judgement judge(const QString &fileName, const QString &connectionName, int busyTimeoutMs,
                CheckProgress *progress = nullptr, FileHold *hold = nullptr);

// Whether another process holds a lock on `fileName` or on its log's index
// (see FileHold::lockedBy).
bool heldOpenByOthers(const QString &fileName);

} // namespace LogBelonging
