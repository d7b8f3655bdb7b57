// The store: node and XEL-08 rows, commits, backups, clean-up, the live log and
// the history query. The database work itself runs on the store's thread.
#include "store/storecontroller.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlError>
#include <QTextStream>
#include <QtDebug>

#include <memory>

#include "core/eventtable.h"
#include "core/gatewaydesc.h"
#include "core/noderegistry.h"
#include "core/xeldesc.h"
#include "forms/settingdialog.h"
#include "snmp/basedevice.h"
#include "fileguard/damagedfileswitch.h"
#include "store/filelog.h"
#include "store/schedule.h"
#include "history/startcheckbox.h"
#include "history/startwaitbox.h"
#include "history/storeboxes.h"
#include "store/storerows.h"
#include "store/storeschema.h"
#include "store/xelrowbinding.h"

using StoreBoxes::fatalFailure;
using StoreBoxes::reportFailure;
using StoreBoxes::showStorageBox;

namespace {

// What the operator is told of a damaged file, before what was found.
QString damagedText()
{
    return QCoreApplication::translate("MainWindow", "The database file is damaged and takes no more events. They are kept "
                                       "in memory only, up to %1, and are lost when the station ends.");
}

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

// The box of a start refused at the database: why and the step to take,
// under the common heading.
QString openRefused(const QString &why, const QString &step)
{
    QString text = QCoreApplication::translate("MainWindow", "Error open the database") + QStringLiteral("\r\n") + why;
    if (!step.isEmpty())
        text += QStringLiteral("\r\n") + step;
    return text;
}

} // namespace

StoreController::StoreController(NodeRegistry &nodes, const QMap<int, QString> &eventText,
                                 const QMap<int, int> &eventLevel, SettingDialog *settings, QObject *parent)
    : QObject(parent), m_eventLog(&m_logModel, &m_database, eventText, eventLevel), m_nodes(nodes), m_settings(settings)
{
    setObjectName(QStringLiteral("storeController"));
    m_logModel.setMaxRows(LogListModel::LiveLogRows);

    connect(&m_database, &EventStore::failed, this, &StoreController::workFailed);
    connect(&m_copy, &StoreCopy::failed, this, &StoreController::workFailed);
    connect(&m_copy, &StoreCopy::folderMissing, this, &StoreController::backupFolderMissing);
    // The engine found the file damaged as it copied it: as when the check finds it.
    connect(&m_copy, &StoreCopy::damageFound, this, &StoreController::fileFoundDamaged);
    // Storing events stopped and resumed: the operator is told at once, in a box,
    // in the live log and in the log file; the events wait in the store meanwhile.
    // A damaged file takes no events again by itself: the operator is not told
    // that they will be written.
    connect(&m_database, &EventStore::storingFailed, this, [this](const QString &error, int, bool damaged) {
        if (damaged)
            markDamaged(error); // the thread found it, or was told
        const QString text =
            (damaged ? damagedText().arg(m_database.retryLimit())
                     : QCoreApplication::translate("MainWindow", "Events cannot be stored in the database; they are kept and written "
                                                   "as soon as the database accepts them again."))
            + QStringLiteral("\r\n") + error;
        qCritical() << "insertDatabaseThread" << text;
        m_eventLog.general(text);
        showStorageBox(QMessageBox::Critical, QCoreApplication::translate("MainWindow", "Error"), text);
    });
    connect(&m_database, &EventStore::storingResumed, this, [this](int written, int dropped) {
        QString text = QCoreApplication::translate("MainWindow", "Events are stored in the database again; %1 kept events were written.").arg(written);
        if (dropped > 0)
            text += QStringLiteral("\r\n") + QCoreApplication::translate("MainWindow", "%1 newer events could not be kept and are lost.").arg(dropped);
        qCritical() << "insertDatabaseThread" << text;
        m_eventLog.general(text);
        showStorageBox(dropped > 0 ? QMessageBox::Warning : QMessageBox::Information,
                       QCoreApplication::translate("MainWindow", "XEL Dozidez"), text);
    });
    // At the bound the newest events are dropped and counted; the station goes
    // on monitoring and keeps trying to write what it holds.
    connect(&m_database, &EventStore::storingLimitReached, this, [this](const QString &error, int kept, bool damaged) {
        const QString text =
            (damaged ? QCoreApplication::translate("MainWindow", "%1 events are kept in memory and no more can be kept: newer events are lost.")
                     : QCoreApplication::translate("MainWindow", "%1 events wait to be stored and no more can be kept: newer events are lost "
                                                   "until the database accepts events again."))
                .arg(kept)
            + QStringLiteral("\r\n") + error;
        qCritical() << "insertDatabaseThread" << text;
        m_eventLog.general(text);
        showStorageBox(QMessageBox::Critical, QCoreApplication::translate("MainWindow", "Error"), text);
    });
    connect(&m_database, &EventStore::databaseReplaced, this, &StoreController::databaseReplaced);
    connect(&m_check, &StoreCheck::finished, this, &StoreController::checkFinished);
    // The rolling check's steps that cannot be made and the trees it leaves
    // out, once each, with the reason, and once when it reads everything again.
    connect(&m_check, &StoreCheck::rollingCheckStalled, this, [this](const QString &why) {
        rollingCheckNews(QCoreApplication::translate("MainWindow", "The rolling check of the database file cannot make "
                                                     "its steps: %1").arg(why));
    });
    connect(&m_check, &StoreCheck::rollingCheckResumed, this, [this] {
        rollingCheckNews(QCoreApplication::translate("MainWindow", "The rolling check of the database file makes its "
                                                     "steps again."));
    });
    connect(&m_check, &StoreCheck::rollingCheckLeavesOut, this, [this](const QStringList &trees) {
        rollingCheckNews(trees.isEmpty()
                             ? QCoreApplication::translate("MainWindow", "The rolling check of the database file reads "
                                                           "every table and index again.")
                             : QCoreApplication::translate("MainWindow", "The rolling check of the database file leaves "
                                                           "out: %1").arg(trees.join(QStringLiteral("; "))));
    });
}

// What the rolling check cannot do, and its end: the log file and the live log.
void StoreController::rollingCheckNews(const QString &text)
{
    qWarning() << "StoreCheck" << text;
    m_eventLog.general(text);
}

StoreController::~StoreController()
{
    m_copy.stop();
    m_check.stop();
}

// A failure of work that nobody waits for (the clean-up, the copies): the log
// file and the live log; a box for the clean-up the operator asked for.
void StoreController::workFailed(const QString &operation, const QString &message)
{
    qCritical() << operation << QStringLiteral("\"%1\"").arg(message);
    m_eventLog.general(message);
    if (operation == QLatin1String("clearHistory"))
        QMessageBox::critical(nullptr, QCoreApplication::translate("MainWindow", "Error"), message, QMessageBox::Ok);
}

void StoreController::backupFolderMissing(const QString &operation, const QString &folder)
{
    const QString text = QCoreApplication::translate("MainWindow", "The backup folder \"%1\" does not exist: no copy of "
                                                     "the database is made in it. The folders are listed under \"Back up "
                                                     "to:\" in the settings (page \"Database\").")
                             .arg(folder);
    qCritical().noquote() << operation << QStringLiteral("\"%1\"").arg(text);
    m_eventLog.general(text);
    if (m_missingFoldersTold.contains(folder))
        return;
    m_missingFoldersTold.insert(folder);
    showStorageBox(QMessageBox::Information, QCoreApplication::translate("MainWindow", "Database copy"), text);
}

EventStore::OpenStatus StoreController::openDatabase(const QString &fileName)
{
    // A damaged file that a kill left half put aside is put aside before
    // anything opens either file.
    QString finished;
    QString unfinished;
    if (!DamagedFileSwitch::finishInterrupted(fileName, &finished, &unfinished))
        fatalFailure("openDataBase",
                     openRefused(unfinished, QCoreApplication::translate(
                                                 "MainWindow", "Put back the files the folder lacks, or move the "
                                                               "ones named out of it; then start the station "
                                                               "again.")),
                     QString());
    const EventStore::OpenResult opened = openShowingTheStart(fileName);
    m_writerThread = m_database.thread();
    if (opened.status != EventStore::Created && opened.status != EventStore::Opened)
        refuseTheStart(fileName, opened);
    if (!opened.beginError.isEmpty())
        reportFailure("xelConfigLoad", QCoreApplication::translate("MainWindow", "Error create the database"), opened.beginError);
    startTheFilesWork(fileName);
    if (!finished.isEmpty()) {
        qWarning() << "openDataBase" << finished;
        m_eventLog.general(finished);
    }
    if (!opened.told.isEmpty())
        m_eventLog.general(opened.told);
    return opened.status;
}

// The store's open with what the start shows meanwhile, before the window is
// there: a box that names another program that has the file open, while the
// start waits for it, and a box that tells how far a check of the whole file
// is. A signal that ends the start cancels either (answerBoxesWithOk), which
// stops the wait or the check. The event loop turns through all of it, so
// that the display's loss (the toolkit's exit()) or a signal is taken at once.
EventStore::OpenResult StoreController::openShowingTheStart(const QString &fileName)
{
    std::unique_ptr<StartWaitBox> waitBox;
    std::unique_ptr<StartCheckBox> checkBox;
    const QMetaObject::Connection waiting = connect(&m_database, &EventStore::waitingForOthers, this,
        [this, &waitBox, &fileName](const QString &holder) {
            if (!waitBox) {
                waitBox = std::make_unique<StartWaitBox>();
                connect(waitBox.get(), &QProgressDialog::canceled, this, [this] { m_database.stopStartCheck(); });
            }
            waitBox->showHolder(holder, QFileInfo(fileName).fileName());
            QCoreApplication::processEvents();
        });
    const QMetaObject::Connection checking = connect(&m_database, &EventStore::checkingWholeFile, this,
        [this, &checkBox, &waitBox](int percent, CheckProgress::Reason reason) {
            waitBox.reset();
            if (!checkBox) {
                checkBox = std::make_unique<StartCheckBox>();
                connect(checkBox.get(), &QProgressDialog::canceled, this, [this] { m_database.stopStartCheck(); });
                qWarning() << "openDataBase" << "the whole file is checked before the window:"
                           << StartCheckBox::text(reason);
            }
            checkBox->showProgress(percent, reason);
            // The box paints, and a signal at the start is taken, while the
            // store waits for the check; the box takes no input, and no other
            // window of the station is there yet to take any.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    const QMetaObject::Connection checks = connect(&m_database, &EventStore::waitingForChecks, this, [&waitBox] {
        waitBox.reset();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    const EventStore::OpenResult opened = m_database.open(fileName);
    disconnect(waiting);
    disconnect(checking);
    disconnect(checks);
    return opened;
}

// A database that cannot be used ends the station: it could store nothing.
// One box names the file, the cause and the step to take. The store's
// connection is closed first, so that no journal is left beside a file that
// is left as it was.
void StoreController::refuseTheStart(const QString &fileName, const EventStore::OpenResult &opened)
{
    m_database.stop();
    m_writerThread = nullptr;
    const QString name = QFileInfo(fileName).fileName();
    switch (opened.status) {
    case EventStore::ForeignLog:
        fatalFailure("openDataBase",
                     openRefused(QCoreApplication::translate(
                                     "MainWindow",
                                     "The write-ahead log \"%1\" beside the database does not belong to it: "
                                     "it was left by another database, or by this one before a copy was "
                                     "put back over it. Nothing has been changed. To start with the "
                                     "database as it is, move \"%1\" and \"%2\" out of the folder.")
                                     .arg(QFileInfo(opened.log).fileName(),
                                          QFileInfo(opened.log).fileName().chopped(4) + QStringLiteral("-shm")),
                                 QString()),
                     opened.error);
    case EventStore::DiskFull:
        fatalFailure("openDataBase",
                     openRefused(QCoreApplication::translate(
                                     "MainWindow",
                                     "The disk that holds the database is full: the station could "
                                     "store no event. Nothing has been changed. Make room on the "
                                     "disk and start the station again."),
                                 QString()),
                     opened.error);
    case EventStore::CheckStopped:
        // Its box was cancelled: a signal ends the start, as the OK of the
        // other boxes of the start does.
        FileLog::endProcess(QStringLiteral("openDataBase the start was ended while the database file was checked: %1")
                                .arg(opened.error));
    case EventStore::WaitStopped:
        FileLog::endProcess(QStringLiteral("openDataBase the start was ended while it waited for another program to "
                                           "close the database file: %1")
                                .arg(opened.error));
    case EventStore::Unusable:
    case EventStore::OpenFailed:
    case EventStore::CreateFailed:
    case EventStore::VersionFailed:
    case EventStore::UpgradeFailed:
        fatalFailure("openDataBase",
                     openRefused(opened.error.isEmpty()
                                     ? QCoreApplication::translate("MainWindow", "\"%1\" cannot be opened.").arg(name)
                                     : opened.error,
                                 opened.step),
                     QString());
    case EventStore::Created:
    case EventStore::Opened:
        break;
    }
}

// The file's work once it is open: the whole file is checked once the
// station runs (startCheck) and watched between two checks (tick); the copies
// are made beside the storing, and the parts of copies that a kill left
// unfinished are removed from the backup folders first.
void StoreController::startTheFilesWork(const QString &fileName)
{
    m_check.setFile(fileName, 5000);
    m_copy.setSource(fileName, m_writerThread, 5000);
    if (const QStringList folders = backupFolders(); !folders.isEmpty())
        m_copy.start(StoreCopy::Order{QStringLiteral("backupDatabase"), folders, {}});
    m_check.setGate(&m_database.checkpointGate());
    m_check.setRoundSteps(RollingRound);
    m_checkGeneration = m_database.fileGeneration();
}

// ---- node rows -----------------------------------------------------------------

bool StoreController::nodeRowsRefused(const char *operation)
{
    if (!m_damaged)
        return false;
    const QString text = QCoreApplication::translate("MainWindow", "The database file is damaged: the change of the tree "
                                                     "is not stored in it.");
    qCritical() << operation << text;
    m_eventLog.general(text);
    return true;
}

// The writers of a node's rows: the "initdata" row, then for a XEL-08 its
// settings row, the probes and the checksum; then the commit.
void StoreController::writeNodeRows(GatewayDesc *desc, bool insert)
{
    const char *operation = insert ? "insertGatewayInDatabase" : "updateDatabaseRename";
    if (nodeRowsRefused(operation))
        return;
    const NodeRow node = rowOf(desc);
    const SqlResult r = m_database.exec(insert ? StoreRows::insertNode(node) : StoreRows::updateNode(node));
    if (!r.ok)
        reportFailure(operation, QCoreApplication::translate("MainWindow", "Error write to database"), r.error);
    if (desc->type != GatewayDesc::Xel) {
        commitDatabase();
        return;
    }
    if (!desc->xelDesc) {
        if (!insert)
            qCritical() << operation << "XelDesc* = 0";
        return;
    }
    const XelRow row = XelRowBinding::rowFromNode(desc, insert);
    quint32 hash = ConfigHash::ofRow(desc->name, row);
    const SqlResult x = m_database.exec(insert ? StoreRows::insertXel(desc->id, row) : StoreRows::updateXel(desc->id, row));
    if (!x.ok)
        reportFailure(operation,
                      insert ? QCoreApplication::translate("MainWindow", "Error write to database")
                             : QCoreApplication::translate("MainWindow", "Error update database"),
                      x.error);
    if (row.value(QStringLiteral("kdt")).toLongLong() != 0) {
        hash = saveKDTtoDB(desc, hash);
    } else if (!insert) {
        const SqlResult k = m_database.exec(StoreRows::resetKdt(desc->id));
        if (!k.ok)
            fatalFailure(operation, QCoreApplication::translate("MainWindow", "Error update xeldevice database"), k.error);
    }
    desc->xelDesc->configHash = hash;
    commitDatabase();
}

void StoreController::insertGatewayInDatabase(GatewayDesc *desc)
{
    if (desc)
        writeNodeRows(desc, true);
}

void StoreController::updateDatabaseRename(GatewayDesc *desc)
{
    if (desc)
        writeNodeRows(desc, false);
}

void StoreController::updateDatabaseConfig(GatewayDesc *desc)
{
    if (!desc || nodeRowsRefused("updateDatabaseConfig"))
        return;
    const SqlResult r = m_database.exec(StoreRows::updateParent(desc->id, desc->parent ? desc->parent->id : 0));
    if (!r.ok)
        reportFailure("updateDatabaseConfig", QCoreApplication::translate("MainWindow", "Error write to database"), r.error);
}

void StoreController::removeGatewayInDatabase(GatewayDesc *desc)
{
    if (!desc || nodeRowsRefused("removeGatewayInDatabase"))
        return;
    struct Step { const char *table; const char *message; };
    const bool xel = desc->type == GatewayDesc::Xel;
    const Step steps[] = {{"xeldata", "Error delete to database XEL"}, {"ctsdata", "Error delete to database CTS"},
                          {"logdata", "Error delete to database LOG"}, {"initdata", "Error delete to database INIT"}};
    for (const Step &s : steps) {
        if (!xel && (qstrcmp(s.table, "xeldata") == 0 || qstrcmp(s.table, "ctsdata") == 0))
            continue;
        const SqlResult r = m_database.exec(StoreRows::deleteRows(QLatin1String(s.table), desc->id));
        if (!r.ok)
            reportFailure("removeGatewayInDatabase", QCoreApplication::translate("MainWindow", s.message), r.error);
    }
}

// ---- XEL-08 settings rows --------------------------------------------------------

void StoreController::readXELDatabase(GatewayDesc *desc, uint id)
{
    if (!desc || desc->type != GatewayDesc::Xel || !desc->form || !desc->xelDesc)
        return;
    XelRowBinding::showAddress(desc);

    // The row, with the columns an older file lacks added first, and the probes.
    QString selectError, repairError;
    QList<QSqlRecord> rows;
    QList<QSqlRecord> probes;
    bool probesFailed = false;
    m_database.run([&](QSqlDatabase &db) {
        SqlResult r = execStatement(db, StoreRows::selectXel(int(id)));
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
        probesFailed = !p.ok;
        if (probesFailed)
            selectError = p.error;
        probes = p.rows;
    });
    if (!repairError.isEmpty()) {
        reportFailure("readXELDatabase", QCoreApplication::translate("MainWindow", "Error add column to the database"), repairError);
        return;
    }
    if (rows.isEmpty() && !selectError.isEmpty()) {
        reportFailure("readXELDatabase", QCoreApplication::translate("MainWindow", "Error work the database"), selectError);
        return;
    }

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
        const int count = row.value(QStringLiteral("tKdtNumber")).toInt();
        ConfigHash withCount(hash);
        withCount.addNumber(count);
        hash = withCount.value();
        if (count <= 0) {
            desc->xelDesc->configHash = hash;
            continue;
        }
        if (probesFailed) {
            reportFailure("readXELDatabase", QCoreApplication::translate("MainWindow", "Error work the database"), selectError);
            return;
        }
        QList<ProbeRow> read;
        for (int i = 0; i < probes.size() && i < count; ++i)
            read << StoreRows::probeFromRecord(probes.at(i));
        XelRowBinding::probesToForm(desc, count, read);
        ConfigHash h(hash);
        for (const ProbeRow &p : std::as_const(read)) {
            h.addText(p.name);
            h.addNumber(p.lowThreshold);
            h.addNumber(p.highThreshold);
        }
        hash = h.value();
        desc->xelDesc->configHash = hash;
        break;
    }
    XelRowBinding::takeNode(desc);
}

void StoreController::reReadXelForm(GatewayDesc *desc)
{
    if (desc)
        readXELDatabase(desc, uint(desc->id));
}

quint32 StoreController::saveKDTtoDB(GatewayDesc *desc, quint32 hash)
{
    if (!desc)
        return hash;
    const QList<ProbeRow> probes = XelRowBinding::probesOfForm(desc);
    ConfigHash h(hash);
    h.addNumber(probes.size());
    const SqlResult k = m_database.exec(StoreRows::setKdt(desc->id, int(probes.size())));
    if (!k.ok)
        fatalFailure("saveKDTtoDB", QCoreApplication::translate("MainWindow", "Error update xeldata database"), k.error);
    if (!m_database.exec(StoreRows::deleteRows(QStringLiteral("ctsdata"), desc->id)).ok)
        qDebug() << "the CTS table does not have for the id records";
    for (const ProbeRow &p : probes) {
        h.addText(p.name);
        const SqlResult r = m_database.exec(StoreRows::insertProbe(desc->id, p));
        if (!r.ok)
            reportFailure("saveKDTtoDB", QCoreApplication::translate("MainWindow", "Error write to database"), r.error);
        h.addNumber(p.lowThreshold);
        h.addNumber(p.highThreshold);
    }
    return h.value();
}

// ---- transaction, stop ------------------------------------------------------------

void StoreController::commitDatabase()
{
    qDebug() << "commitDatabase" << "COMMIT";
    QString error;
    if (m_database.commit(&error)) {
        qDebug() << "commitDatabase" << "BEGIN";
        return;
    }
    const QString message = QCoreApplication::translate("MainWindow", "Error work with the database") + QStringLiteral("\r\n") + error;
    qCritical() << "commitDatabase" << message;
    QMessageBox::critical(nullptr, QCoreApplication::translate("MainWindow", "Error"), message, QMessageBox::Ok);
}

bool StoreController::stopDatabaseWriter(QString *error)
{
    // A copy under way is not finished (its part is removed), and the check's
    // connection goes: the store's connection is the last to close, which puts
    // the write-ahead log into the file and removes it.
    if (m_copy.stop())
        qWarning() << "backupDatabase" << "a copy under way at the quit is not made";
    m_check.stop();
    const bool committed = m_database.finish(error);
    m_writerThread = nullptr;
    return committed;
}

// ---- backups and clean-up ------------------------------------------------------------

QStringList StoreController::backupFolders() const
{
    QStringList folders;
    if (!m_settings)
        return folders;
    for (int i = 0; i < 100; ++i) {
        const QString folder = m_settings->backupDir(i);
        if (folder.isEmpty())
            break;
        folders << folder;
    }
    return folders;
}

void StoreController::backupDatabase(const QDateTime &now)
{
    if (!m_database.isRunning())
        return;
    if (!m_copyDue.isValid())
        m_copyDue = now;
    startCheck(); // the copy follows its result (checkFinished)
}

void StoreController::makeCopies(const QDateTime &now)
{
    const QDateTime previous = m_lastBackupTime;
    const bool removeOld = m_settings && m_settings->removeCopy;
    StoreCopy::Order order{QStringLiteral("backupDatabase"), backupFolders(), {}};
    for (const QString &folder : std::as_const(order.folders)) {
        StoreCopy::Copy copy;
        copy.target = StoreMaintenance::backupFileName(folder, now);
        if (removeOld && previous.isValid())
            copy.removeAfter = StoreMaintenance::backupFileName(folder, previous);
        order.copies << copy;
    }
    startCopies(order);
    m_lastBackupTime = now;
    QSettings settings(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"));
    settings.beginGroup(QStringLiteral("MainWindow"));
    settings.beginGroup(QStringLiteral("DatabaseWork"));
    settings.setValue(QStringLiteral("store_datebase"), now);
}

// The copies follow what was queued for the database thread before them: the
// events received until now are committed first (StoreEngine::commit, as
// every commit), and the copies, made beside the storing, hold them.
void StoreController::startCopies(const StoreCopy::Order &order)
{
    if (!m_database.isRunning())
        return;
    ++m_copiesStarting;
    m_database.runLater([this, order](QSqlDatabase &) {
        QMetaObject::invokeMethod(this, [this, order] {
            --m_copiesStarting;
            if (!m_database.isRunning())
                return;
            if (m_damaged) {
                copiesNotMade(true, m_damage, "backupDatabase");
                return;
            }
            m_copy.start(order);
        }, Qt::QueuedConnection);
    });
}

// The live log and the log file say that the copies asked for (by
// `operation`) are not made of the file, found damaged (`damaged`) or not
// checked, and why (`findings`); the text they say.
QString StoreController::copiesNotMade(bool damaged, const QString &findings, const char *operation)
{
    const QString text =
        (damaged ? QCoreApplication::translate("MainWindow", "The database file is damaged: no copy of it is made; "
                                               "the copies made before are kept.")
                 : QCoreApplication::translate("MainWindow", "The database file could not be checked: no copy of it "
                                               "is made now."))
        + QStringLiteral("\r\n") + findings;
    qCritical() << operation << text;
    m_eventLog.general(text);
    return text;
}

void StoreController::backupWithDescription(const QString &description)
{
    if (backupFolders().isEmpty() || !m_database.isRunning())
        return;
    m_describedCopies << DescribedCopy{description, QDateTime::currentDateTime()};
    startCheck(); // the copy follows its result (checkFinished)
}

void StoreController::makeDescribedCopies(const QString &description, const QDateTime &now)
{
    const QStringList folders = backupFolders();
    if (folders.isEmpty())
        return;
    // The description is written beside the first copy in a folder that is
    // there (a gone one is told by the copy), and copied beside the others.
    qsizetype home = 0;
    while (home < folders.size() - 1 && !QFileInfo(folders.at(home)).isDir())
        ++home;
    const QString firstText = StoreMaintenance::descriptionFileName(folders.at(home), now);
    QFile file(firstText);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Every line ends with CR LF, on every platform.
        QString text = description;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        QTextStream out(&file);
        out.setEncoding(QStringConverter::Utf8);
        out << text;
    } else {
        qCritical() << "sltDesrDatabase" << QStringLiteral("unable to open file \"%1\"").arg(firstText);
    }
    file.close();
    StoreCopy::Order order{QStringLiteral("sltDesrDatabase"), folders, {}};
    for (int i = 0; i < folders.size(); ++i) {
        StoreCopy::Copy copy;
        copy.target = StoreMaintenance::backupFileName(folders.at(i), now);
        if (i != home) {
            copy.textFrom = firstText;
            copy.textTo = StoreMaintenance::descriptionFileName(folders.at(i), now);
        }
        order.copies << copy;
    }
    startCopies(order);
}

void StoreController::clearHistory(const QString &statement)
{
    if (refusedAsDamaged(CleanRefused))
        return;
    QDateTime cutoff;
    if (!StoreMaintenance::parseCleanupStatement(statement, &cutoff)) {
        reportFailure("clearHistory", QCoreApplication::translate("MainWindow", "Error delete from the database"),
                      QStringLiteral("unsupported statement"));
        return;
    }
    clearHistoryBefore(cutoff);
}

void StoreController::clearHistoryBefore(const QDateTime &cutoff)
{
    // Deleting through a damaged index deletes other events than those asked
    // for, and that cannot be undone.
    if (refusedAsDamaged(CleanRefused, InLiveLog))
        return;
    m_database.deleteEventsBefore(cutoff, QCoreApplication::translate("MainWindow", "Error delete from the database"));
}

// ---- schedule ------------------------------------------------------------------------

void StoreController::startSchedule(const QDateTime &now, const QDateTime &lastBackup)
{
    m_lastBackupTime = lastBackup.isNull() ? now.addDays(-1) : lastBackup;
    m_backupCountdown = m_settings ? Schedule::initialBackupCountdown(now, m_lastBackupTime, m_settings->modeCopy,
                                                                      m_settings->timeMakeCopy)
                                   : 0;
    m_cleanCountdown = Schedule::secondsToMidnight(now);
    m_commitCountdown = CommitPeriod;
    m_checkCountdown = FirstCheckDelay;
}

void StoreController::settingsChanged(const QDateTime &now)
{
    if (m_settings && m_settings->makeCopy)
        m_backupCountdown =
            Schedule::acceptedBackupCountdown(now, m_settings->timeMakeCopy, m_settings->daysToMonthlyCopy);
}

void StoreController::tick(const QDateTime &now)
{
    if (Schedule::countDown(m_cleanCountdown)) {
        m_cleanCountdown = Schedule::secondsToMidnight(now);
        if (m_settings && m_settings->makeClean)
            clearHistoryBefore(Schedule::cleanCutoff(now, m_settings->modeClean));
    }

    if (m_settings && m_settings->makeCopy && Schedule::countDown(m_backupCountdown)) {
        const Schedule::BackupStep step =
            Schedule::backupDue(now, m_settings->modeCopy, m_settings->storeWeek, m_lastBackupTime);
        m_backupDayDue = step.dayDue;
        m_backupCountdown = step.nextCountdown;
        if (step.makeCopy)
            backupDatabase(now);
    }

    if (Schedule::countDown(m_commitCountdown)) {
        m_commitCountdown = CommitPeriod;
        commitDatabase();
    }

    if (m_checkCountdown > 0 && Schedule::countDown(m_checkCountdown)) {
        m_checkCountdown = CheckPeriod;
        startCheck();
    }

    // The watch between two full checks; a file known damaged is not read again.
    if (m_checkCountdown > 0 && !m_damaged && m_database.isRunning())
        m_check.step();
}

// ---- the full check ---------------------------------------------------------------

void StoreController::startCheck()
{
    if (!m_database.isRunning() || m_check.isRunning())
        return;
    // A damaged file stays damaged: it is not read through again, and what
    // waits for a check is refused at once.
    if (m_damaged) {
        m_checkGeneration = m_database.fileGeneration();
        checkFinished(StoreCheck::Result{StoreCheck::Result::Damaged, m_damage});
        return;
    }
    m_checkGeneration = m_database.fileGeneration();
    // One that runs (begun by the watch meanwhile) answers this call too; no
    // file: nothing waits for a result.
    if (!m_check.start() && !m_check.isRunning()) {
        m_copyDue = QDateTime();
        m_describedCopies.clear();
    }
}

void StoreController::checkFinished(const StoreCheck::Result &result)
{
    // A check that read a file put aside since tells nothing of the one in
    // use: what waits for a check waits for one of the new file.
    if (m_checkGeneration != m_database.fileGeneration()) {
        if (copiesWaiting())
            startCheck();
        return;
    }
    if (result.outcome == StoreCheck::Result::Damaged)
        fileFoundDamaged(result.findings, m_checkGeneration);
    else if (result.outcome == StoreCheck::Result::NotChecked)
        qWarning() << "StoreCheck" << "the database file could not be checked:" << result.findings;
    const bool sound = result.outcome == StoreCheck::Result::Sound && !m_damaged;
    const QDateTime copyDue = m_copyDue;
    const bool copy = copyDue.isValid();
    const QList<DescribedCopy> described = m_describedCopies;
    m_copyDue = QDateTime();
    m_describedCopies.clear();
    if (!copy && described.isEmpty())
        return;
    if (sound) {
        if (copy)
            makeCopies(copyDue);
        for (const DescribedCopy &c : described)
            makeDescribedCopies(c.description, c.asked);
        return;
    }
    // No copy rather than one named and kept as if it were good: the copies
    // made before stay, and with them the last sound state of the file (the
    // removal of the previous copy waits for a copy that is made).
    const QString text = copiesNotMade(m_damaged, m_damaged ? m_damage : result.findings,
                                       copy ? "backupDatabase" : "sltDesrDatabase");
    if (!described.isEmpty()) // the operator waits for it
        showStorageBox(QMessageBox::Critical, QCoreApplication::translate("MainWindow", "Error"), text);
}

// Damage the check found (or a query met) in the file of `generation` is
// handled as when a write meets it: the database thread writes nothing more
// into the file and puts it aside for a new one (databaseReplaced), or keeps
// the events in memory only where it cannot (storingFailed). Damage of a file
// put aside since is no news.
void StoreController::fileFoundDamaged(const QString &findings, int generation)
{
    if (m_damaged || generation != m_database.fileGeneration())
        return;
    markDamaged(findings);
    m_database.fileDamaged(findings, generation);
}

// The history, its export, the clean-up, the copies and the node rows refuse
// the file from now on, until a new file replaces it.
void StoreController::markDamaged(const QString &findings)
{
    if (m_damaged)
        return;
    m_damaged = true;
    m_damage = findings;
    if (m_copy.stop()) // a copy under way would hold the damage
        copiesNotMade(true, findings, "backupDatabase");
    m_historyModel.slotClrHist(); // its lines may have been read through the damage
    m_historyModel.refresh();
}

// The damaged file is put aside and a new one takes the events: the operator
// is told both names in a box, the live log and the log file. The new file
// serves everything again; a check of the damaged one tells nothing of it.
void StoreController::databaseReplaced(const QString &damagedFile, const QString &findings, int kept)
{
    // The watch and the rolling check of the damaged file end; what they saw
    // of it holds no checkpoint of the new one, whose check starts at once
    // (a small file) and the rolling check with its end.
    m_check.stop();
    // A copy under way reads the damaged file: it is not made (the thread
    // found the damage and put the file aside before this was told).
    if (m_copy.stop())
        copiesNotMade(true, findings, "backupDatabase");
    m_database.checkpointGate().newFile();
    m_checkGeneration = m_database.fileGeneration();
    m_damaged = false;
    m_damage.clear();
    m_historyModel.slotClrHist(); // its lines were read from the damaged file
    m_historyModel.refresh();
    // Both lie in one folder: the damaged one by its name there.
    QString text = QCoreApplication::translate("MainWindow", "The database file \"%1\" is damaged. It is kept for repair, "
                                               "unchanged, as \"%2\" in the same folder (with its write-ahead log), "
                                               "and a new \"%1\" with the tree and the XEL-08 settings takes the events "
                                               "from now on.")
                       .arg(m_database.fileName(), QFileInfo(damagedFile).fileName());
    if (kept > 0)
        text += QLatin1Char(' ')
                + QCoreApplication::translate("MainWindow", "The %1 events kept in memory since the damage was found "
                                              "are written into it.")
                      .arg(kept);
    text += QLatin1Char(' ')
            + QCoreApplication::translate("MainWindow", "The README (\"The database\") says how to join or repair them.")
            + QStringLiteral("\r\n") + findings;
    qCritical() << "insertDatabaseThread" << text;
    m_eventLog.general(text);
    showStorageBox(QMessageBox::Critical, QCoreApplication::translate("MainWindow", "Error"), text);
    startCheck();
}

bool StoreController::refusedAsDamaged(Refusal what, Telling telling)
{
    if (!m_damaged)
        return false;
    QString text;
    const char *operation = "histRequest";
    switch (what) {
    case HistoryRefused:
        text = QCoreApplication::translate("MainWindow", "The database file is damaged: the history cannot be read "
                                           "from it.");
        break;
    case ExportRefused:
        operation = "slotHistPrint";
        text = QCoreApplication::translate("MainWindow", "The database file is damaged: the history cannot be "
                                           "exported.");
        break;
    case CleanRefused:
        operation = "clearHistory";
        text = QCoreApplication::translate("MainWindow", "The database file is damaged: no events are deleted from it.");
        break;
    }
    text += QStringLiteral("\r\n") + m_damage;
    qCritical() << operation << text;
    if (telling == InLiveLog)
        m_eventLog.general(text);
    else
        QMessageBox::critical(nullptr, QCoreApplication::translate("MainWindow", "Error"), text, QMessageBox::Ok);
    return true;
}

// ---- history query -------------------------------------------------------------------

void StoreController::histRequest(const SqlStatement &query)
{
    if (refusedAsDamaged(HistoryRefused)) {
        m_historyModel.slotClrHist();
        m_historyModel.refresh();
        return;
    }
    commitDatabase();
    const SqlResult r = m_database.exec(query);
    if (!r.ok) {
        const QString message = QCoreApplication::translate("MainWindow", "Error select from the database") + QStringLiteral("\r\n") + r.error;
        qCritical() << "histRequest" << message;
        // Marked before the box, whose event loop may bring the news that a
        // new file replaced this one; the thread was told (EventStore::exec).
        if (r.damaged && r.generation == m_database.fileGeneration())
            markDamaged(r.error);
        QMessageBox::critical(nullptr, QCoreApplication::translate("MainWindow", "Error"), message, QMessageBox::Ok);
    }
    m_historyModel.slotClrHist();
    for (const QSqlRecord &record : r.rows) {
        GatewayDesc *node = m_nodes.findById(record.value(QStringLiteral("id")).toInt());
        if (!node)
            continue;
        const int type = record.value(QStringLiteral("type")).toInt();
        const int channel = record.value(QStringLiteral("channel")).toInt();
        auto *line = new LogEntry;
        line->time = QStringLiteral("<%1> ").arg(
            QDateTime::fromString(record.value(QStringLiteral("date")).toString(), QStringLiteral("yyyy-MM-ddTHH:mm:ss"))
                .toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
        line->source = nodePath(node);
        line->text = m_eventLog.lineText(node, type, channel);
        line->level = m_eventLog.level(type);
        m_historyModel.addEntry(line);
    }
    m_historyModel.refresh();
    qDebug() << " Number record : " << r.rows.size();
}
