#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>

#include "store/eventlog.h"
#include "store/eventstore.h"
#include "store/loglistmodel.h"
#include "store/statementqueue.h"

struct GatewayDesc;
class NodeRegistry;
class SettingDialog;

// The station database and what shows it: the database thread, the node and
// XEL-08 settings rows, commits, backups, the clean-up, the history query and
// the live log with its event sink. The database work itself runs on the
// store's thread; everything here is called on the GUI thread.
class StoreController : public QObject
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

    // Node rows and XEL-08 settings rows.
    void insertGatewayInDatabase(GatewayDesc *desc);
    void updateDatabaseRename(GatewayDesc *desc);
    void updateDatabaseConfig(GatewayDesc *desc);
    void removeGatewayInDatabase(GatewayDesc *desc);
    void readXELDatabase(GatewayDesc *desc, uint id);
    // Reads the node's settings rows into its form again (the form asked).
    void reReadXelForm(GatewayDesc *desc);
    quint32 saveKDTtoDB(GatewayDesc *desc, quint32 hash);

    // Commit and backups.
    void commitDatabase();
    void backupDatabase();
    // Stops the database thread after it has executed everything queued and
    // commits ("COMMIT;"); called from full_quit before the event loop ends.
    // False with the driver's error when the final commit failed.
    bool stopDatabaseWriter(QString *error = nullptr);
    // A copy of the database in every backup folder, with the operator's
    // description beside it ("Save" of the settings' database page).
    void backupWithDescription(const QString &description);

    // The clean-up the operator asks for: `statement` names the cut-off.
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

    // Fills the history list with the events `query` selects.
    void histRequest(const SqlStatement &query);

    // The seconds between two commits of the long transaction.
    static constexpr int CommitPeriod = 600;

public slots:
    // One second of the schedule, at `now`: the clean-up at midnight, the copy
    // when it is due, the commit every CommitPeriod seconds.
    void tick(const QDateTime &now);

public:
    // What the main window and the other controllers use, always on the GUI thread.
    // The database thread and its connection.
    EventStore &database() { return m_database; }
    StatementQueue &insertQueue() { return m_database.queue(); }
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
    void writeNodeRows(GatewayDesc *desc, bool insert);
    QStringList backupFolders() const;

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
    bool m_backupDayDue = false;

    NodeRegistry &m_nodes;
    SettingDialog *m_settings;
};
