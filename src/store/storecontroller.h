#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include "store/eventlog.h"
#include "store/eventstore.h"
#include "history/loglistmodel.h"
#include "store/statementqueue.h"
#include "fileguard/storecheck.h"
#include "store/storecopy.h"
#include "tree/noderows.h"

struct GatewayDesc;
class NodeRegistry;
class SettingDialog;

// The station database and what shows it: the database thread, the node and
// XEL-08 settings rows, commits, backups, the clean-up, the history query and
// the live log with its event sink. The database work itself runs on the
// store's thread; everything here is called on the GUI thread.
class StoreController : public QObject, public NodeRows
{
    Q_OBJECT
public:
    // `eventText` and `eventLevel` are the event table (text and level by code);
    // `settings` gives the backup folders (may be null: no copies are made).
    StoreController(NodeRegistry &nodes, const QMap<int, QString> &eventText, const QMap<int, int> &eventLevel,
                    SettingDialog *settings, QObject *parent = nullptr);
    ~StoreController() override;

    // Opens `fileName` (its thread starts with it) and begins the long
    // transaction. A database that cannot be used ends the station: it could
    // store nothing. Returns Opened for an existing file, Created for a new one.
    EventStore::OpenStatus openDatabase(const QString &fileName);

    // Node rows and XEL-08 settings rows (NodeRows: the tree's changes).
    void insertGatewayInDatabase(GatewayDesc *desc) override;
    void updateDatabaseRename(GatewayDesc *desc) override;
    void updateDatabaseConfig(GatewayDesc *desc) override;
    void removeGatewayInDatabase(GatewayDesc *desc) override;
    void readXELDatabase(GatewayDesc *desc, uint id) override;
    // Reads the node's settings rows into its form again (the form asked).
    void reReadXelForm(GatewayDesc *desc);
    quint32 saveKDTtoDB(GatewayDesc *desc, quint32 hash);

    // Commit and backups.
    void commitDatabase();
    // A copy of the database in every backup folder (the schedule's, asked at
    // `now`, which names it), made once the full check has found the file
    // sound: a damaged file is not copied.
    void backupDatabase(const QDateTime &now = QDateTime::currentDateTime());
    // Stops the database thread after it has executed everything queued and
    // commits ("COMMIT;"); called from full_quit before the event loop ends.
    // False with the driver's error when the final commit failed.
    bool stopDatabaseWriter(QString *error = nullptr);
    // A copy of the database in every backup folder, with the operator's
    // description beside it ("Save" of the settings' database page); made, as
    // the schedule's, once the full check has found the file sound.
    void backupWithDescription(const QString &description);
    // Copies that wait for the end of the check, or are under way.
    bool copiesWaiting() const
    {
        return m_copyDue.isValid() || !m_describedCopies.isEmpty() || m_copiesStarting > 0 || m_copy.isRunning();
    }

    // The clean-up the operator asks for: `statement` names the cut-off.
    // Refused, with a box, on a damaged file.
    void clearHistory(const QString &statement);
    // The midnight clean-up: deletes the events up to the cut-off on the
    // database thread without waiting.
    void clearHistoryBefore(const QDateTime &cutoff);

    // The schedule of the commit, the midnight clean-up and the database copies,
    // in seconds counted down by the frame's one-second tick. The settings
    // (clean-up and copies on or off, their modes and times) are read at each
    // step; without settings there is neither clean-up nor copy.
    // At start, at `now`: `lastBackup` is the last copy's time as stored (null:
    // none yet, taken as a day before `now`).
    void startSchedule(const QDateTime &now, const QDateTime &lastBackup);
    // The settings dialog was accepted: with copies on, the copy countdown
    // starts afresh from the copy's time of day.
    void settingsChanged(const QDateTime &now);

    // Fills the history list with the events `query` selects. Refused, with a
    // box, on a damaged file.
    void histRequest(const SqlStatement &query);

    // The checks of the file: the full check in the background, made
    // FirstCheckDelay seconds after the start, before every copy and every
    // CheckPeriod seconds, and the rolling check between two of them (see
    // startCheck). Whether the file is known damaged.
    StoreCheck &check() { return m_check; }
    bool fileDamaged() const { return m_damaged; }
    // What the operator asked for and a damaged file refuses.
    enum Refusal { HistoryRefused, ExportRefused, CleanRefused };
    // Told to the operator who asked, or in the live log for the schedule's
    // work, which nobody waits for.
    enum Telling { InBox, InLiveLog };
    // On a damaged file: the critical diagnostic and the box (or the live-log
    // line) that say that `what` is refused, and true; false otherwise.
    bool refusedAsDamaged(Refusal what, Telling telling = InBox);

    // The seconds between two commits of the long transaction.
    static constexpr int CommitPeriod = 600;
    // The seconds between two full checks of the file.
    static constexpr int CheckPeriod = 3600;
    static constexpr int FirstCheckDelay = 10;
    // The ticks in which the rolling check reads every page of the file's
    // tables and indexes once: damage there is found within ten minutes.
    static constexpr int RollingRound = 480;

public slots:
    // One second of the schedule, at `now`: the clean-up at midnight, the copy
    // when it is due, the commit every CommitPeriod seconds.
    void tick(const QDateTime &now);

public:
    // What the main window and the other controllers use, always on the GUI thread.
    // The database thread and its connection.
    EventStore &database() { return m_database; }
    // The database thread while it runs (owned by the database), else null.
    insertDatabaseThread *writerThread() const { return m_writerThread; }
    LogListModel &historyModel() { return m_historyModel; }
    LogListModel &logModel() { return m_logModel; }
    // The live-log lines and database rows of the events, and the general
    // messages (the event sink).
    EventLog &eventLog() { return m_eventLog; }

    // The schedule's state: the last copy's time and the countdowns (seconds) to
    // the clean-up, the next copy check and the next commit. Tests set them to
    // bring a step near.
    QDateTime lastBackupTime() const { return m_lastBackupTime; }
    int cleanCountdown() const { return m_cleanCountdown; }
    int backupCountdown() const { return m_backupCountdown; }
    int commitCountdown() const { return m_commitCountdown; }
    // Whether the last copy check found the day's "By days" bit set.
    bool backupDayDue() const { return m_backupDayDue; }
    void setLastBackupTime(const QDateTime &time) { m_lastBackupTime = time; }
    void setCleanCountdown(int seconds) { m_cleanCountdown = seconds; }
    void setBackupCountdown(int seconds) { m_backupCountdown = seconds; }
    void setCommitCountdown(int seconds) { m_commitCountdown = seconds; }

private:
    // The start's steps of openDatabase().
    EventStore::OpenResult openShowingTheStart(const QString &fileName);
    void refuseTheStart(const QString &fileName, const EventStore::OpenResult &opened);
    void startTheFilesWork(const QString &fileName);
    // The full check of the file in the background (StoreCheck): made
    // FirstCheckDelay seconds after the start (once the window shows and the
    // first polls went out: on a cold disk its reading would slow theirs),
    // before every copy and every CheckPeriod seconds; at once when another
    // program writes into the file. Between two checks every tick is a step
    // of the rolling check, which reads every page of the file's tables and
    // indexes once in RollingRound ticks. Damage either finds is told
    // and handled as when a write meets it: nothing more is written into the
    // file; it is put aside and a new file takes the events (told in a box and
    // the live log with both names). Where no new file can be made, the events
    // are kept in memory only, and the history, its export, the clean-up and
    // the copies refuse the file.
    void startCheck();
    void writeNodeRows(GatewayDesc *desc, bool insert);
    QStringList backupFolders() const;
    // Node rows are not written into a damaged file: on one, a critical
    // diagnostic and a live-log line that say so, and true; false otherwise.
    bool nodeRowsRefused(const char *operation);
    void checkFinished(const StoreCheck::Result &result);
    void fileFoundDamaged(const QString &findings, int generation);
    void markDamaged(const QString &findings);
    void databaseReplaced(const QString &damagedFile, const QString &findings, int kept);
    // The copies asked for at `now`, named after it.
    void makeCopies(const QDateTime &now);
    void makeDescribedCopies(const QString &description, const QDateTime &now);
    void startCopies(const StoreCopy::Order &order);
    QString copiesNotMade(bool damaged, const QString &findings, const char *operation);
    void workFailed(const QString &operation, const QString &message);
    // A backup folder that is gone: the log file and the live log say so at
    // each copy, a box once a run for each folder.
    void backupFolderMissing(const QString &operation, const QString &folder);
    void rollingCheckNews(const QString &text);

    // In the order they are built.
    EventStore m_database;
    insertDatabaseThread *m_writerThread = nullptr;
    LogListModel m_historyModel;
    LogListModel m_logModel;
    EventLog m_eventLog;
    QDateTime m_lastBackupTime;
    int m_cleanCountdown = 0;
    int m_backupCountdown = 0;
    int m_commitCountdown = CommitPeriod;
    int m_checkCountdown = 0; // 0: not armed (no schedule)
    bool m_backupDayDue = false;
    StoreCheck m_check;
    int m_checkGeneration = 0;      // the file the check in progress reads (EventStore::fileGeneration)
    bool m_damaged = false;
    QString m_damage;               // what was found
    QDateTime m_copyDue;            // the schedule's copy that waits for the check (invalid: none)
    struct DescribedCopy
    {
        QString description;
        QDateTime asked;
    };
    QList<DescribedCopy> m_describedCopies; // the operator's copies that wait for it
    int m_copiesStarting = 0;       // copies that wait for the database thread's commit
    StoreCopy m_copy;               // after m_database: it goes first
    QSet<QString> m_missingFoldersTold; // the backup folders found gone, told in a box this run

    NodeRegistry &m_nodes;
    SettingDialog *m_settings;
};
