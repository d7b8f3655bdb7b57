#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

#include "store/eventbatch.h"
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
    // Calls into other parts of the station.
    struct Hooks
    {
        // The node's path in the tree ("A\B\device"), as the history list shows it.
        std::function<QString(GatewayDesc *)> devicePath;
    };

    // `eventText` and `eventLevel` are the event table (text and level by code);
    // `settings` gives the backup folders (may be null: no copies are made).
    StoreController(NodeRegistry &nodes, const QMap<int, QString> &eventText, const QMap<int, int> &eventLevel,
                    SettingDialog *settings, Hooks hooks, QObject *parent = nullptr);
    ~StoreController() override;

    // Opens `fileName` (its thread starts with it) and begins the long
    // transaction. A database that cannot be used ends the station: it could
    // store nothing. Returns Opened for an existing file, Created for a new one.
    EventStore::OpenStatus openDatabase(const QString &fileName);

    // One line "GENERAL MESSAGE - " + text in the live log at once (no database
    // row): the store's, the modem's and the mail's reports to the operator.
    void addGeneralMessage(const QString &text);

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

    // The text of one event of the node as the live log, the history list and its
    // export show it: the table text with its placeholders filled from the node's
    // loop, input and probe names.
    QString eventLineText(const GatewayDesc *node, int code, int channel) const;
    // Fills the history list with the events `query` selects.
    void histRequest(const SqlStatement &query);

    // Members, in the order they are built. The main window and the other parts
    // read and write them directly, always on the GUI thread.
    EventStore database; // the database thread and its connection
    StatementQueue &insertQueue = database.queue();
    insertDatabaseThread *writerThread = nullptr; // owned by database
    LogListModel historyModel;
    LogListModel logModel;
    // The live-log lines and database rows of one burst of events (the event sink).
    EventBatch eventBatch{&logModel, &database};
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
    const QMap<int, QString> &m_eventText;
    const QMap<int, int> &m_eventLevel;
    SettingDialog *m_settings;
    Hooks m_hooks;
};
