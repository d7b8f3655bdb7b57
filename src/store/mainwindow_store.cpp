// MainWindow: start-up load, node and XEL-08 rows, commits, backups, clean-up and
// the history query. The database work itself runs on the store's thread.
#include "app/mainwindow.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlError>
#include <QTextStream>
#include <QTreeWidgetItem>
#include <QtDebug>

#include "store/eventtable.h"
#include "store/filelog.h"
#include "forms/settingdialog.h"
#include "snmp/basedevice.h"
#include "store/storerows.h"
#include "store/storeschema.h"
#include "store/xelrowbinding.h"
#include "tree/gatewaydesc.h"
#include "tree/mtreewidget.h"
#include "tree/nodeboxes.h"
#include "xel/xeldesc.h"
#include "xel/xelform.h"

namespace {

// A relative name: the database is opened in the process's current directory, not beside the
// executable.
const QString databaseFile = QStringLiteral("database.db3");

// A failed statement: the critical diagnostic and the box titled "Error".
void reportFailure(const char *operation, const QString &message, const QString &driverError)
{
    // Message and driver error are joined with CR LF, so one text goes both to the critical
    // diagnostic and into the box.
    const QString text = message + QStringLiteral("\r\n") + driverError;
    qCritical() << operation << QStringLiteral("\"%1\"").arg(text);
    QMessageBox::critical(nullptr, MainWindow::tr("Error"), text, QMessageBox::Ok);
}

// A failure the station cannot go on after: reported as above (the operator
// closes the box), then the fatal diagnostic and exit code 1.
[[noreturn]] void fatalFailure(const char *operation, const QString &message, const QString &driverError)
{
    reportFailure(operation, message, driverError);
    // QMessageBox::critical blocks until the operator closes it, so the process ends only after
    // that. The fatal line carries just the operation name, because the full text was already
    // logged as critical.
    FileLog::endProcess(QString::fromLatin1(operation));
}

// A box that does not hold up the caller: storing goes on while it is open.
void showStorageBox(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    // Shown without exec(), so the caller returns at once. Each call makes a new box that deletes
    // itself when closed, so several can be open at the same time.
    auto *box = new QMessageBox(icon, title, text, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("storageBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

// A node without a parent is stored with parent 0, and a null address is stored as an empty
// string.
NodeRow rowOf(const GatewayDesc *desc)
{
    NodeRow r;
    r.id = desc->id;
    r.name = desc->name;
    r.type = desc->type;
    r.ipaddr = desc->ipaddr.isNull() ? QString() : desc->ipaddr.toString();
    r.parent = desc->parent ? desc->parent->id : 0;
    r.descrpt = desc->descrpt;
    r.macID = desc->macID;
    r.stopComm = desc->stopComm;
    return r;
}

// The caller owns the new node. Only parentId is filled here; the parent pointer and tree item are
// left for the code that places the node.
GatewayDesc *nodeFromRow(const NodeRow &r)
{
    auto *desc = new GatewayDesc;
    desc->name = r.name;
    desc->type = quint8(r.type);
    // Only a complete dotted quad names a device; anything else read from the
    // file leaves the node without an address.
    if (!r.ipaddr.isEmpty())
        desc->ipaddr = parseDottedQuad(r.ipaddr);
    desc->id = r.id;
    desc->parentId = r.parent;
    desc->descrpt = r.descrpt;
    desc->macID = r.macID;
    desc->stopComm = r.stopComm;
    return desc;
}

// With a tree the item becomes a top-level item of it; without one it is parentless and the caller
// owns it. ItemIsEditable is left out, so the root can be dragged and dropped onto but not renamed
// in place.
QTreeWidgetItem *rootTreeItem(MTreeWidget *tree, const QString &name)
{
    auto *item = tree ? new QTreeWidgetItem(tree) : new QTreeWidgetItem;
    QFont font = item->font(0);
    font.setWeight(QFont::Bold);
    item->setFont(0, font);
    item->setText(0, name);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEnabled);
    return item;
}

} // namespace

// ---- general messages ----------------------------------------------------------

void MainWindow::addGeneralMessage(const QString &text)
{
    // Level 1 draws the text in orange in the log delegate. The source ends in " - " because the
    // delegate draws source and text side by side.
    auto *line = new LogEntry;
    line->time = eventBatch.logTime(QDateTime::currentDateTime());
    line->source = tr("GENERAL MESSAGE - ");
    line->text = text;
    line->level = 1;
    logModel.addEntry(line);
    logModel.refresh();
}

// ---- start-up load -------------------------------------------------------------

void MainWindow::xelConfigLoad()
{
    // Because `this` is the context object, signals emitted on the store's thread, such as those
    // from the backup lambdas, run this handler on the window's thread. Only a clearHistory
    // failure also opens a box.
    connect(&database, &EventStore::failed, this, [this](const QString &operation, const QString &message) {
        qCritical() << operation << QStringLiteral("\"%1\"").arg(message);
        addGeneralMessage(message);
        if (operation == QLatin1String("clearHistory"))
            QMessageBox::critical(nullptr, tr("Error"), message, QMessageBox::Ok);
    });
    // Storing events stopped and resumed: the operator is told at once, in a box,
    // in the live log and in the log file; the events wait in the store meanwhile.
    connect(&database, &EventStore::storingFailed, this, [this](const QString &error, int) {
        const QString text = tr("Events cannot be stored in the database; they are kept and written "
                                "as soon as the database accepts them again.")
            + QStringLiteral("\r\n") + error;
        qCritical() << "insertDatabaseThread" << text;
        addGeneralMessage(text);
        showStorageBox(QMessageBox::Critical, tr("Error"), text);
    });
    // For example, written 12 and dropped 0 give an Information box saying 12 kept events were
    // written; any dropped count adds a second line and turns the icon to Warning.
    connect(&database, &EventStore::storingResumed, this, [this](int written, int dropped) {
        QString text = tr("Events are stored in the database again; %1 kept events were written.").arg(written);
        if (dropped > 0)
            text += QStringLiteral("\r\n") + tr("%1 newer events could not be kept and are lost.").arg(dropped);
        qCritical() << "insertDatabaseThread" << text;
        addGeneralMessage(text);
        showStorageBox(dropped > 0 ? QMessageBox::Warning : QMessageBox::Information, tr("XEL Dozidez"), text);
    });
    // At the bound the newest events are dropped and counted; the station goes
    // on monitoring and keeps trying to write what it holds.
    connect(&database, &EventStore::storingLimitReached, this, [this](const QString &error, int kept) {
        const QString text = tr("%1 events wait to be stored and no more can be kept: newer events are lost "
                                "until the database accepts events again.")
                                 .arg(kept)
            + QStringLiteral("\r\n") + error;
        qCritical() << "insertDatabaseThread" << text;
        addGeneralMessage(text);
        showStorageBox(QMessageBox::Critical, tr("Error"), text);
    });

    // The open result decides everything below. writerThread keeps the store's thread until
    // stopDatabaseWriter clears it.
    const EventStore::OpenResult opened = database.open(QDir::current().filePath(databaseFile));
    writerThread = database.thread();
    // A database that cannot be used ends the station: it could store nothing.
    switch (opened.status) {
    case EventStore::Unusable:
        fatalFailure("openDataBase", tr("Error open the database"), opened.error);
    case EventStore::OpenFailed:
        reportFailure("openDataBase", tr("Error open the database"), QString());
        fatalFailure("restoreDataBase", tr("Error create the database"), opened.error);
    case EventStore::CreateFailed:
        fatalFailure("restoreDataBase", tr("Error create the database"), opened.error);
    case EventStore::VersionFailed:
    case EventStore::UpgradeFailed:
        fatalFailure("xelConfigLoad", tr("Error work the database"), opened.error);
    case EventStore::Created:
    case EventStore::Opened:
        break;
    }
    // A transaction that could not begin is reported, but start-up goes on.
    if (!opened.beginError.isEmpty())
        reportFailure("xelConfigLoad", tr("Error create the database"), opened.beginError);

    // Only Created gets past the switch with another status, so this branch builds the tree of a
    // newly made file.
    if (opened.status != EventStore::Opened) {
        // A new file: the root object alone.
        auto *root = new GatewayDesc;
        root->name = QStringLiteral("Objects");
        QTreeWidgetItem *item = rootTreeItem(objectTree(), root->name);
        root->type = GatewayDesc::Object;
        root->id = 0;
        // The root takes id 0, so ids handed out later start at 1.
        nodeIdCounter = 1;
        currentItem = rootItem = item;
        nodeList.append(root);
        root->treeItem = item;
        // A root is not a XEL-08, so writing its row also commits at once.
        insertGatewayInDatabase(root);
        return;
    }

    // The stored tree cannot be rebuilt without the node rows, so a failed read ends the process.
    const SqlResult result = database.exec(StoreRows::selectNodes());
    if (!result.ok)
        fatalFailure("xelConfigLoad", tr("Error work the database"), result.error);
    QList<NodeRow> rows;
    rows.reserve(result.rows.size());
    for (const QSqlRecord &record : result.rows)
        rows << StoreRows::nodeFromRecord(record);
    // The plan gives the root row, the rows that can be placed, the rows that cannot, and the next
    // free id. The counter takes that id even when the root is missing.
    const PlacementPlan plan = StoreRows::planPlacement(rows);
    nodeIdCounter = plan.nextId;
    if (!plan.hasRoot) {
        // No root row: the tree starts with a new root, stored in the file.
        qWarning() << "xelConfigLoad" << "no root row, a new root object is made";
        auto *root = new GatewayDesc;
        root->name = QStringLiteral("Objects");
        root->treeItem = currentItem = rootItem = rootTreeItem(objectTree(), root->name);
        nodeList.append(root);
        insertGatewayInDatabase(root);
        return;
    }

    GatewayDesc *root = nodeFromRow(plan.root);
    root->treeItem = currentItem = rootItem = rootTreeItem(objectTree(), root->name);
    nodeList.append(root);

    // A device without an address (none stored, or one that cannot be read) can
    // never answer: it counts as lost from the start instead of staying green.
    const auto countLost = [](GatewayDesc *desc) {
        BaseDevice *form = desc->form;
        for (uint i = 0; form && i <= form->lostThreshold && !form->isConnectionLost(); ++i)
            form->setLostConnection(true);
    };
    // Placed nodes by id, and the device placed last below each node: a device is
    // placed after it (devices follow the objects), so no placement walks the
    // children or the node list again.
    QHash<int, GatewayDesc *> placedById;
    // Objects never enter lastDeviceBelow, so an object is always placed against its parent's
    // item, while each device is placed against the last device already placed under the same
    // parent.
    QHash<const GatewayDesc *, GatewayDesc *> lastDeviceBelow;
    placedById.insert(root->id, root);
    for (const NodeRow &row : plan.placed) {
        GatewayDesc *desc = nodeFromRow(row);
        if (desc->type != GatewayDesc::Object && !row.ipaddr.isEmpty() && desc->ipaddr.isNull())
            qWarning() << "xelConfigLoad" << "device" << row.id << desc->name << "has the stored address"
                       << row.ipaddr << "that cannot be read; it is treated as a device without an address";
        // A row whose parent was never registered in placedById is discarded here. So a node that
        // failed to place takes its whole subtree with it.
        GatewayDesc *parent = placedById.value(row.parent);
        if (!parent || !parent->treeItem) { // cannot happen with the plan; kept safe
            delete desc;
            continue;
        }
        GatewayDesc *after = desc->type == GatewayDesc::Object ? nullptr : lastDeviceBelow.value(parent);
        // currentItem is the anchor for the add call that follows; it falls back to the parent's
        // item when no device has been placed below that parent yet.
        currentItem = after && after->treeItem ? after->treeItem : parent->treeItem;
        switch (desc->type) {
        case GatewayDesc::Object:
            addFuncNode(desc);
            nodeList.append(desc);
            break;
        case GatewayDesc::Gateway:
        case GatewayDesc::Converter:
            addDev(desc);
            if (desc->ipaddr.isNull())
                countLost(desc);
            setTreeItemStopState(desc);
            break;
        case GatewayDesc::Xel:
            // The XelDesc and the form must exist before readXELDatabase, which returns early
            // without either. countLost runs before the stored settings are read into the form.
            desc->xelDesc = new XelDesc;
            deviceForms->createXelForm(desc);
            if (desc->ipaddr.isNull())
                countLost(desc);
            readXELDatabase(desc, uint(desc->id));
            addXelNode(desc);
            setTreeItemBpssState(desc);
            setTreeItemStopState(desc);
            break;
        }
        // Only a node that got a tree item under the expected parent can take children or serve as
        // the anchor for later devices.
        if (desc->treeItem && desc->parent == parent) {
            placedById.insert(desc->id, desc);
            if (desc->type != GatewayDesc::Object)
                lastDeviceBelow.insert(parent, desc);
        }
    }
    // Unplaced rows stay in the file but are not loaded; each one only gets a warning.
    for (const NodeRow &row : plan.unplaced)
        qWarning() << "xelConfigLoad" << "node" << row.id << "is not shown: its parent" << row.parent
                   << "is not in the tree";
}

// ---- node rows -----------------------------------------------------------------

// The writers of a node's rows: the "initdata" row, then for a XEL-08 its
// settings row, the probes and the checksum; then the commit.
static void writeNodeRows(MainWindow *w, GatewayDesc *desc, bool insert)
{
    // The operation name labels the diagnostics and boxes. A failed node row is reported, but
    // writing goes on.
    const char *operation = insert ? "insertGatewayInDatabase" : "updateDatabaseRename";
    const NodeRow node = rowOf(desc);
    const SqlResult r = w->database.exec(insert ? StoreRows::insertNode(node) : StoreRows::updateNode(node));
    if (!r.ok)
        reportFailure(operation, MainWindow::tr("Error write to database"), r.error);
    // Nodes other than XEL-08 have no further rows, so they commit at once.
    if (desc->type != GatewayDesc::Xel) {
        w->commitDatabase();
        return;
    }
    // A XEL-08 without settings returns without committing, leaving its node row in the open
    // transaction. Only an update logs this.
    if (!desc->xelDesc) {
        if (!insert)
            qCritical() << operation << "XelDesc* = 0";
        return;
    }
    // The hash starts from the name and the settings row; with probes present, saveKDTtoDB extends
    // it in the order readXELDatabase uses when reading.
    const XelRow row = XelRowBinding::rowFromNode(desc, insert);
    quint32 hash = ConfigHash::ofRow(desc->name, row);
    const SqlResult x = w->database.exec(insert ? StoreRows::insertXel(desc->id, row) : StoreRows::updateXel(desc->id, row));
    if (!x.ok)
        reportFailure(operation, insert ? MainWindow::tr("Error write to database") : MainWindow::tr("Error update database"),
                      x.error);
    auto *form = qobject_cast<XelForm *>(desc->form);
    if (form && form->kdtPresent) {
        hash = w->saveKDTtoDB(desc, hash);
    } else if (!insert) {
        const SqlResult k = w->database.exec(StoreRows::resetKdt(desc->id));
        if (!k.ok)
            fatalFailure(operation, MainWindow::tr("Error update xeldevice database"), k.error);
    }
    desc->xelDesc->configHash = hash;
    w->commitDatabase();
}

void MainWindow::insertGatewayInDatabase(GatewayDesc *desc)
{
    if (desc)
        writeNodeRows(this, desc, true);
}

void MainWindow::updateDatabaseRename(GatewayDesc *desc)
{
    if (desc)
        writeNodeRows(this, desc, false);
}

void MainWindow::updateDatabaseConfig(GatewayDesc *desc)
{
    if (!desc)
        return;
    // Only the parent column changes, and nothing is committed here: the change waits in the open
    // transaction for the next commitDatabase.
    const SqlResult r = database.exec(StoreRows::updateParent(desc->id, desc->parent ? desc->parent->id : 0));
    if (!r.ok)
        reportFailure("updateDatabaseConfig", tr("Error write to database"), r.error);
}

void MainWindow::removeGatewayInDatabase(GatewayDesc *desc)
{
    if (!desc)
        return;
    struct Step { const char *table; const char *message; };
    // Rows are deleted in the order settings, probes, log, node row. Nodes other than XEL-08 skip
    // the first two. A failed step is reported and the rest still run. Nothing is committed here.
    const bool xel = desc->type == GatewayDesc::Xel;
    const Step steps[] = {{"xeldata", "Error delete to database XEL"}, {"ctsdata", "Error delete to database CTS"},
                          {"logdata", "Error delete to database LOG"}, {"initdata", "Error delete to database INIT"}};
    for (const Step &s : steps) {
        if (!xel && (qstrcmp(s.table, "xeldata") == 0 || qstrcmp(s.table, "ctsdata") == 0))
            continue;
        const SqlResult r = database.exec(StoreRows::deleteRows(QLatin1String(s.table), desc->id));
        if (!r.ok)
            reportFailure("removeGatewayInDatabase", tr(s.message), r.error);
    }
}

// ---- XEL-08 settings rows --------------------------------------------------------

void MainWindow::readXELDatabase(GatewayDesc *desc, uint id)
{
    // Needs a XEL-08 that already has its form and XelDesc; any other node is ignored.
    if (!desc || desc->type != GatewayDesc::Xel || !desc->form || !desc->xelDesc)
        return;
    auto *form = qobject_cast<XelForm *>(desc->form);
    if (form)
        form->showIpAddress();

    // The row, with the columns an older file lacks added first, and the probes.
    QString selectError, repairError;
    QList<QSqlRecord> rows;
    QList<QSqlRecord> probes;
    bool probesFailed = false;
    // The lambda fills the locals by reference, and they are read right after run returns, so run
    // must have finished the work by then.
    database.run([&](QSqlDatabase &db) {
        SqlResult r = execStatement(db, StoreRows::selectXel(int(id)));
        // An older file lacks enbl_protect_st1 or kdt. The columns are added, then the row is
        // selected again, so the record carries both.
        if (r.ok && !r.rows.isEmpty()
            && (r.rows.first().indexOf(QStringLiteral("enbl_protect_st1")) < 0 || r.rows.first().indexOf(QStringLiteral("kdt")) < 0)) {
            if (!StoreSchema::repairXelColumns(db, &repairError))
                return;
            r = execStatement(db, StoreRows::selectXel(int(id)));
        }
        if (!r.ok) {
            selectError = r.error;
            return;
        }
        rows = r.rows;
        const SqlResult p = execStatement(db, StoreRows::selectProbes(int(id)));
        // A failed probe read is only kept in mind: it matters only if a row below actually needs
        // probes.
        probesFailed = !p.ok;
        if (probesFailed)
            selectError = p.error;
        probes = p.rows;
    });
    // A failed repair is reported on its own and leaves rows empty, so nothing is read into the
    // form.
    if (!repairError.isEmpty()) {
        reportFailure("readXELDatabase", tr("Error add column to the database"), repairError);
        return;
    }
    // No rows and no error (no settings row for this id) skips the loop. The stored hash is then
    // left alone, but setNodeDesc is still called.
    if (rows.isEmpty() && !selectError.isEmpty()) {
        reportFailure("readXELDatabase", tr("Error work the database"), selectError);
        return;
    }

    // The hash runs through every row. A row without probes, or with a count of 0 or less, stores
    // the hash so far and moves on. The first row with probes adds them and ends the loop.
    quint32 hash = ConfigHash::seed;
    for (const QSqlRecord &record : std::as_const(rows)) {
        const XelRow row = StoreRows::xelFromRecord(record);
        hash = ConfigHash::ofRow(desc->name, row, hash);
        XelRowBinding::rowToNode(desc, row);
        if (row.value(QStringLiteral("kdt")).toLongLong() == 0) {
            XelRowBinding::setKdtPresent(desc, false);
            desc->xelDesc->configHash = hash;
            continue;
        }
        XelRowBinding::setKdtPresent(desc, true);
        // The count is hashed before the probes, as saveKDTtoDB does. So the same stored settings
        // give the same value whether written or read.
        const int count = row.value(QStringLiteral("tKdtNumber")).toInt();
        ConfigHash withCount(hash);
        withCount.addNumber(count);
        hash = withCount.value();
        if (count <= 0) {
            desc->xelDesc->configHash = hash;
            continue;
        }
        if (probesFailed) {
            reportFailure("readXELDatabase", tr("Error work the database"), selectError);
            return;
        }
        QList<ProbeRow> read;
        // At most count probes are read; fewer when the table holds fewer. probesToForm still
        // receives the stored count.
        for (int i = 0; i < probes.size() && i < count; ++i)
            read << StoreRows::probeFromRecord(probes.at(i));
        XelRowBinding::probesToForm(desc, count, read);
        ConfigHash h(hash);
        // Probe order matches saveKDTtoDB: for each probe the name, then the low and high
        // thresholds.
        for (const ProbeRow &p : std::as_const(read)) {
            h.addText(p.name);
            h.addNumber(p.lowThreshold);
            h.addNumber(p.highThreshold);
        }
        hash = h.value();
        desc->xelDesc->configHash = hash;
        break;
    }
    // Only forms that declare setNodeDesc(GatewayDesc*) are told. DirectConnection runs the call
    // before this method returns.
    if (formHasMethod(desc->form, "setNodeDesc(GatewayDesc*)"))
        QMetaObject::invokeMethod(desc->form, "setNodeDesc", Qt::DirectConnection, Q_ARG(GatewayDesc *, desc));
}

void MainWindow::sltReReadXelForm(GatewayDesc *desc)
{
    if (desc)
        readXELDatabase(desc, uint(desc->id));
}

quint32 MainWindow::saveKDTtoDB(GatewayDesc *desc, quint32 hash)
{
    if (!desc)
        return hash;
    // The hash takes the probe count first, then each probe's name and thresholds. A failed insert
    // is still hashed, so the value follows the form rather than what was stored.
    const QList<ProbeRow> probes = XelRowBinding::probesOfForm(desc);
    ConfigHash h(hash);
    h.addNumber(probes.size());
    // Without a stored probe count the settings row no longer matches the probes, so a failure
    // ends the process.
    const SqlResult k = database.exec(StoreRows::setKdt(desc->id, int(probes.size())));
    if (!k.ok)
        fatalFailure("saveKDTtoDB", tr("Error update xeldata database"), k.error);
    // Old probe rows are removed before the new ones are written. A failed delete is only logged
    // at debug level.
    if (!database.exec(StoreRows::deleteRows(QStringLiteral("ctsdata"), desc->id)).ok)
        qDebug() << "the CTS table does not have for the id records";
    for (const ProbeRow &p : probes) {
        h.addText(p.name);
        const SqlResult r = database.exec(StoreRows::insertProbe(desc->id, p));
        if (!r.ok)
            reportFailure("saveKDTtoDB", tr("Error write to database"), r.error);
        h.addNumber(p.lowThreshold);
        h.addNumber(p.highThreshold);
    }
    // Nothing is committed here: the caller commits after storing the returned hash.
    return h.value();
}

// ---- transaction, stop ------------------------------------------------------------

void MainWindow::commitDatabase()
{
    // The debug lines mark the commit and the transaction that follows it. A failed commit is only
    // shown and logged, with no retry.
    qDebug() << "commitDatabase" << "COMMIT";
    QString error;
    if (database.commit(&error)) {
        qDebug() << "commitDatabase" << "BEGIN";
        return;
    }
    const QString message = tr("Error work with the database") + QStringLiteral("\r\n") + error;
    qCritical() << "commitDatabase" << message;
    QMessageBox::critical(nullptr, tr("Error"), message, QMessageBox::Ok);
}

bool MainWindow::stopDatabaseWriter(QString *error)
{
    // writerThread is cleared whether or not the final commit succeeded.
    const bool committed = database.finish(error);
    writerThread = nullptr;
    return committed;
}

// ---- backups and clean-up ------------------------------------------------------------

static QStringList backupFolders(SettingDialog *settings)
{
    // Folders are read in slot order up to 100 slots, stopping at the first empty one. With slots
    // 0 and 1 set, slot 2 empty and slot 3 set, only two folders are used. No settings dialog
    // means no folders.
    QStringList folders;
    if (!settings)
        return folders;
    for (int i = 0; i < 100; ++i) {
        const QString folder = settings->backupDir(i);
        if (folder.isEmpty())
            break;
        folders << folder;
    }
    return folders;
}

void MainWindow::backupDatabase()
{
    // Everything the lambda needs is copied in, so it never touches the window on the database
    // thread; failures come back through the store's failed signal.
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime previous = lastBackupTime;
    const QStringList folders = backupFolders(settingDialog);
    const bool removeOld = settingDialog && settingDialog->removeCopy;
    EventStore *store = &database;
    // The copies are made by the database thread; the window goes on meanwhile.
    database.runLater([store, folders, now, previous, removeOld](QSqlDatabase &db) {
        for (const QString &folder : folders) {
            const QString target = StoreMaintenance::backupFileName(folder, now);
            QString error;
            if (!StoreMaintenance::backupTo(db, target, &error)) {
                emit store->failed(QStringLiteral("backupDatabase"),
                                   QStringLiteral("unable to copy file \"%1\" (%2)").arg(target, error));
                // A failed copy leaves the previous copy in place: removal is tried only after a
                // new copy succeeded.
                continue; // the previous copy stays when the new one failed
            }
            const QString old = StoreMaintenance::backupFileName(folder, previous);
            // The old copy is removed only when removal is enabled, an earlier backup time exists,
            // its name differs from the new one and the file is there.
            if (removeOld && previous.isValid() && old != target && QFile::exists(old) && !QFile::remove(old))
                emit store->failed(QStringLiteral("backupDatabase"), QStringLiteral("unable to remove file \"%1\"").arg(old));
        }
    });
    // The backup time is updated and saved as soon as the copy is queued, whatever the copy's
    // outcome.
    lastBackupTime = now;
    QSettings settings(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"));
    settings.beginGroup(QStringLiteral("MainWindow"));
    settings.beginGroup(QStringLiteral("DatabaseWork"));
    settings.setValue(QStringLiteral("store_datebase"), now);
}

void MainWindow::sltDesrDatabase(const QString &description)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QStringList folders = backupFolders(settingDialog);
    if (folders.isEmpty())
        return;
    // The description is written into the first folder on the window's thread. The other folders
    // get copies of that file later.
    const QString firstText = StoreMaintenance::descriptionFileName(folders.first(), now);
    QFile file(firstText);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Every line ends with CR LF, on every platform.
        QString text = description;
        // Line ends are first made LF, then all turned into CR LF. So "a\r\nb\nc" becomes
        // "a\r\nb\r\nc" and no line ends up with CR CR LF.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        QTextStream out(&file);
        out.setEncoding(QStringConverter::Utf8);
        out << text;
    } else {
        qCritical() << "sltDesrDatabase" << QStringLiteral("unable to open file \"%1\"").arg(firstText);
    }
    file.close();
    EventStore *store = &database;
    // Every folder gets a database copy. Folders after the first also get the description, copied
    // from the first folder even if writing it there failed, in which case the copy is reported as
    // failing.
    database.runLater([store, folders, now, firstText](QSqlDatabase &db) {
        for (int i = 0; i < folders.size(); ++i) {
            const QString target = StoreMaintenance::backupFileName(folders.at(i), now);
            QString error;
            if (!StoreMaintenance::backupTo(db, target, &error))
                emit store->failed(QStringLiteral("sltDesrDatabase"),
                                   QStringLiteral("unable to copy file \"%1\" (%2)").arg(target, error));
            if (i == 0)
                continue;
            const QString text = StoreMaintenance::descriptionFileName(folders.at(i), now);
            if (!QFile::copy(firstText, text))
                emit store->failed(QStringLiteral("sltDesrDatabase"), QStringLiteral("unable to copy file \"%1\"").arg(text));
        }
    });
}

void MainWindow::clearHistory(const QString &statement)
{
    QDateTime cutoff;
    // A statement the parser does not accept deletes nothing; only the box and diagnostic follow.
    if (!StoreMaintenance::parseCleanupStatement(statement, &cutoff)) {
        reportFailure("clearHistory", tr("Error delete from the database"), QStringLiteral("unsupported statement"));
        return;
    }
    clearHistoryBefore(cutoff);
}

void MainWindow::clearHistoryBefore(const QDateTime &cutoff)
{
    // The store does the deletion and gets the box text to use should it fail.
    database.deleteEventsBefore(cutoff, tr("Error delete from the database"));
}

// ---- history query -------------------------------------------------------------------

QString MainWindow::eventLineText(const GatewayDesc *node, int code, int channel) const
{
    // A code without a stored text yields an empty line text.
    if (!eventText.contains(code))
        return QString();
    EventTable::Names names;
    if (const XelDesc *x = node ? node->xelDesc : nullptr) {
        // Name lists hold four loops and two inputs. A missing probe gets an empty name, so later
        // probes keep their positions.
        names.loops = QStringList{x->stubName1, x->stubName2, x->stubName3, x->stubName4};
        names.inputs = QStringList{x->ac220aName, x->ac220bName};
    }
    if (const auto *xel = node ? qobject_cast<const XelForm *>(node->form) : nullptr) {
        for (const CtsSensor *probe : xel->ctsSensors)
            names.probes.append(probe ? probe->name : QString());
    }
    // A XEL-08's input and loop traps (codes 63 to 71) name their input or loop
    // by number: one that names none still gets every placeholder filled.
    const bool xelTrap = node && node->type == GatewayDesc::Xel && code >= 63 && code <= 71;
    return EventTable::fillText(eventText.value(code), code, channel, names, tr("delete"), xelTrap);
}

void MainWindow::histRequest(const SqlStatement &query)
{
    // Any writes still in the open transaction are committed before the query runs.
    commitDatabase();
    const SqlResult r = database.exec(query);
    // After a failed query the history is still cleared and then filled from whatever rows came
    // back.
    if (!r.ok) {
        const QString message = tr("Error select from the database") + QStringLiteral("\r\n") + r.error;
        qCritical() << "histRequest" << message;
        QMessageBox::critical(nullptr, tr("Error"), message, QMessageBox::Ok);
    }
    historyModel.slotClrHist();
    for (const QSqlRecord &record : r.rows) {
        // Events of nodes no longer in the tree are skipped.
        GatewayDesc *node = findNodeById(record.value(QStringLiteral("id")).toInt());
        if (!node)
            continue;
        const int type = record.value(QStringLiteral("type")).toInt();
        const int channel = record.value(QStringLiteral("channel")).toInt();
        auto *line = new LogEntry;
        // A stored "yyyy-MM-ddTHH:mm:ss" time is shown as "<dd.MM.yyyy HH:mm:ss> ". A value that
        // does not parse gives an invalid time with empty text, so the row shows "<> ".
        line->time = QStringLiteral("<%1> ").arg(
            QDateTime::fromString(record.value(QStringLiteral("date")).toString(), QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                .toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        line->source = devicePath(node);
        line->text = eventLineText(node, type, channel);
        // An event type with no level gets 0, which the delegate draws in red.
        line->level = eventLevel.value(type, 0);
        historyModel.addEntry(line);
    }
    // The views are told once, after every row has been added.
    historyModel.refresh();
    qDebug() << " Number record : " << r.rows.size();
}
