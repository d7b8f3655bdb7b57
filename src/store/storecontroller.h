#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>

#include "store/eventlog.h"
#include "store/eventstore.h"
#include "store/loglistmodel.h"
#include "store/statementqueue.h"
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

    // Fills the history list with the events `query` selects.
    void histRequest(const SqlStatement &query);

    // Members, in the order they are built. The main window and the other parts
    // read and write them directly, always on the GUI thread.
    EventStore database; // the database thread and its connection
    StatementQueue &insertQueue = database.queue();
    insertDatabaseThread *writerThread = nullptr; // owned by database
    LogListModel historyModel;
    LogListModel logModel;
    // The live-log lines and database rows of the events, and the general
    // messages (the event sink).
    EventLog eventLog;
    QDateTime lastBackupTime;
    // The tick's countdowns (seconds) to the clean-up, the next backup check and
    // the next commit.
    int cleanCountdown = 0;
    int backupCountdown = 0;
    int commitCountdown = 600;
    bool backupDayDue = false;

private:
    void writeNodeRows(GatewayDesc *desc, bool insert);
    QStringList backupFolders() const;

    NodeRegistry &m_nodes;
    SettingDialog *m_settings;
};
