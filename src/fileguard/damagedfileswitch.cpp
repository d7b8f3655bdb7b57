#include "fileguard/damagedfileswitch.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QtDebug>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "fileguard/disksync.h"
#include "fileguard/fileview.h"
#include "fileguard/storecheck.h"
#include "fileguard/engineformat.h"
#include "fileguard/storeidentity.h"

namespace {

QAtomicInt switchSerial;

// The files the engine keeps beside a database, moved with it.
const QStringList &companions()
{
    static const QStringList suffixes{
        QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")};
    return suffixes;
}

// The file a link names, also when it is gone; the name itself otherwise.
QString realName(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!info.isSymLink())
        return fileName;
    return info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
}

bool exists(const QString &name)
{
    return QFileInfo(name).exists() || QFileInfo(name).isSymLink();
}

using DiskSync::syncFile;
using DiskSync::syncFolder;

// One rename in the folder, never over an existing file; false with the
// system's reason.
bool move(const QString &from, const QString &to, QString *error)
{
    if (exists(to)) {
        *error = QCoreApplication::translate("DamagedFileSwitch", "\"%1\" is there already").arg(to);
        return false;
    }
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        *error = QCoreApplication::translate("DamagedFileSwitch", "\"%1\" cannot be renamed \"%2\": %3")
                     .arg(from, to, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

// The settings store's group of the marks of found damage (see noteDamage()),
// one subgroup for each file, named by a digest of its absolute name.
const char damagedGroup[] = "DamagedDatabases";

QString absoluteName(const QString &fileName)
{
    return QFileInfo(realName(fileName)).absoluteFilePath();
}

QString settingsKey(const QString &fileName)
{
    return QStringLiteral("%1/%2").arg(QLatin1String(damagedGroup),
        QString::fromLatin1(
            QCryptographicHash::hash(absoluteName(fileName).toUtf8(), QCryptographicHash::Sha1).toHex()));
}

// The station's settings store, where the marks go that the folder cannot take.
QSettings stationSettings()
{
    return QSettings(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"));
}

} // namespace

DamagedFileSwitch::DamagedFileSwitch(const QString &fileName)
    : m_file(realName(fileName))
    , m_fresh(freshName(fileName))
    , m_mark(markName(fileName))
{ }

QString DamagedFileSwitch::freshName(const QString &fileName)
{
    return realName(fileName) + QStringLiteral("-new");
}

QString DamagedFileSwitch::markName(const QString &fileName)
{
    return realName(fileName) + QStringLiteral("-switch");
}

QString DamagedFileSwitch::damagedName(const QString &fileName, const QDateTime &at)
{
    const QFileInfo info(realName(fileName));
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    const QString stem = info.completeBaseName() + QStringLiteral("_damaged_")
        + at.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QString folder = info.path() + QLatin1Char('/');
    for (int n = 1;; ++n) {
        const QString name = folder + stem + (n == 1 ? QString() : QStringLiteral("_%1").arg(n)) + suffix;
        bool free = true;
        for (const QString &companion : companions())
            free = free && !exists(name + companion);
        if (free)
            return name;
    }
}

QString DamagedFileSwitch::damageMarkName(const QString &fileName)
{
    return realName(fileName) + QStringLiteral("-damaged");
}

bool DamagedFileSwitch::noteDamage(const QString &fileName, const QString &findings, QString *error)
{
    const QString file = absoluteName(fileName);
    const QByteArray text = findings.toUtf8() + '\n';
    // Beside the file: it stays with the folder, whoever starts the station.
    QSaveFile mark(damageMarkName(file));
    if (mark.open(QIODevice::WriteOnly) && mark.write(text) == text.size() && mark.commit()
        && syncFolder(mark.fileName()))
        return true;
    const QString besideError = mark.errorString();
    mark.cancelWriting();
    // A folder that takes no new file (read-only, full): the settings store.
    QSettings settings = stationSettings();
    settings.beginGroup(settingsKey(file));
    settings.setValue(QStringLiteral("file"), file);
    settings.setValue(QStringLiteral("findings"), findings);
    settings.setValue(QStringLiteral("found"), QDateTime::currentDateTime().toString(Qt::ISODate));
    settings.endGroup();
    settings.sync();
    if (settings.status() == QSettings::NoError && syncFolder(settings.fileName())) {
        qWarning() << "DamagedFileSwitch"
                   << "the mark of the damage cannot be left beside" << file << "(" << besideError
                   << "): the settings store" << settings.fileName() << "keeps it";
        return true;
    }
    if (error)
        *error = QStringLiteral("the mark of the damage can be kept neither beside the file (%1) nor in \"%2\"")
                     .arg(besideError, settings.fileName());
    return false;
}

bool DamagedFileSwitch::damageNoted(const QString &fileName, QString *findings)
{
    const QString file = absoluteName(fileName);
    QFile mark(damageMarkName(file));
    if (mark.open(QIODevice::ReadOnly)) {
        if (findings)
            *findings = QString::fromUtf8(mark.read(65536)).trimmed();
        return true;
    }
    if (exists(mark.fileName())) { // there, if unreadable
        if (findings)
            findings->clear();
        return true;
    }
    QSettings settings = stationSettings();
    settings.beginGroup(settingsKey(file));
    if (settings.value(QStringLiteral("file")).toString() != file)
        return false;
    if (findings)
        *findings = settings.value(QStringLiteral("findings")).toString();
    return true;
}

void DamagedFileSwitch::clearDamageNote(const QString &fileName)
{
    const QString file = absoluteName(fileName);
    const QString mark = damageMarkName(file);
    if (exists(mark)) {
        if (!QFile::remove(mark))
            qWarning() << "DamagedFileSwitch"
                       << "the mark" << mark << "cannot be removed";
        syncFolder(mark);
    }
    QSettings settings = stationSettings();
    const QString key = settingsKey(file);
    if (settings.contains(key + QStringLiteral("/file"))) {
        settings.remove(key);
        settings.sync();
        syncFolder(settings.fileName());
    }
}

bool DamagedFileSwitch::prepare(int busyTimeoutMs, const QString &journalMode)
{
    m_error.clear();
    m_lasting = false;
    if (exists(m_mark)) {
        // A switch of this run that could not be finished nor undone: the next
        // start finishes it.
        m_error = QCoreApplication::translate(
            "DamagedFileSwitch", "a switch begun before is not finished (\"%1\")")
                      .arg(m_mark);
        m_lasting = true;
        return false;
    }
    discard(); // a new file that a kill left half made
    const FileView view(m_file, true);
    if (view.uri().isEmpty()) {
        m_error = view.error();
        return false;
    }
    // The rows are taken only from tables that hold together, as at a start.
    const QString connection = QStringLiteral("doz-switch-%1").arg(switchSerial.fetchAndAddRelaxed(1));
    const StoreCheck::Result checked = StoreCheck::check(
        view.uri(), connection + QStringLiteral("-check"), busyTimeoutMs, StoreCheck::nodeTables());
    if (checked.outcome != StoreCheck::Result::Sound) {
        m_error = QCoreApplication::translate(
            "DamagedFileSwitch", "the tables of the tree and the XEL-08 settings cannot be taken from it: %1")
                      .arg(checked.findings);
        m_lasting = checked.outcome == StoreCheck::Result::Damaged;
        return false;
    }
    // Made before the engine opens it, with the mode of the file it replaces.
    QFileDevice::Permissions mode = QFileInfo(m_file).permissions();
    if (!(mode & QFileDevice::WriteOwner))
        mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile made(m_fresh);
    if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly, mode)) {
        m_error = QCoreApplication::translate("DamagedFileSwitch", "\"%1\" cannot be written: %2")
                      .arg(m_fresh, made.errorString());
        return false;
    }
    made.close();
    if (!fill(view.uri(), busyTimeoutMs, journalMode) || !syncFile(m_fresh) || !syncFolder(m_fresh)) {
        if (m_error.isEmpty())
            m_error = QCoreApplication::translate("DamagedFileSwitch", "\"%1\" cannot be written: %2")
                          .arg(m_fresh, QString::fromLocal8Bit(std::strerror(errno)));
        discard();
        return false;
    }
    return true;
}

// The new file's schema and rows, in one transaction, read from `view` (the
// name of a view of the damaged file and a copy of its log) attached read-only,
// and the damaged file's journal (`journalMode`, or the view's).
bool DamagedFileSwitch::fill(const QString &view, int busyTimeoutMs, QString journalMode)
{
    const QString connection = QStringLiteral("doz-switch-%1").arg(switchSerial.fetchAndAddRelaxed(1));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(m_fresh);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs));
        if (!db.open()) {
            m_error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            const auto run = [&q, this](const QString &statement) {
                if (q.exec(statement))
                    return true;
                m_error = q.lastError().text();
                return false;
            };
            ok = q.prepare(QStringLiteral("ATTACH DATABASE ? AS damaged;"));
            if (ok) {
                q.addBindValue(view);
                ok = q.exec();
            }
            if (!ok)
                m_error = q.lastError().text();
            q.finish();
            if (ok && journalMode.isEmpty() && (ok = run(QStringLiteral("PRAGMA damaged.journal_mode;")))) {
                if (q.next())
                    journalMode = q.value(0).toString();
                q.finish();
            }
            // The schema as the damaged file holds it (an older station's
            // columns included), in the order it was made: tables before their
            // indexes. Only tables and indexes, made by the engine's own words.
            QStringList schema;
            QStringList tables;
            if (ok
                && (ok = run(QStringLiteral("SELECT type, name, sql FROM damaged.sqlite_master WHERE type IN "
                                            "('table', 'index') AND sql IS NOT NULL ORDER BY rowid;")))) {
                static const QRegularExpression create(
                    QStringLiteral("^\\s*CREATE\\s+(UNIQUE\\s+)?(TABLE|INDEX)\\s"),
                    QRegularExpression::CaseInsensitiveOption);
                while (q.next()) {
                    const QString name = q.value(1).toString();
                    const QString sql = q.value(2).toString();
                    if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive)
                        || !create.match(sql).hasMatch())
                        continue;
                    schema << sql;
                    if (q.value(0).toString() == QLatin1String("table"))
                        tables << name;
                }
                q.finish();
            }
            ok = ok && run(QStringLiteral("BEGIN;"));
            for (int i = 0; ok && i < schema.size(); ++i)
                ok = run(schema.at(i));
            for (const QString &table : StoreCheck::nodeTables()) {
                if (!ok)
                    break;
                if (tables.contains(table))
                    ok = run(
                        QStringLiteral("INSERT INTO main.\"%1\" SELECT * FROM damaged.\"%1\";").arg(table));
            }
            if (ok)
                ok = run(QStringLiteral("COMMIT;"));
            else
                q.exec(QStringLiteral("ROLLBACK;"));
            q.finish();
            q.exec(QStringLiteral("DETACH DATABASE damaged;"));
            // An identity of its own, written into the file itself (its journal
            // is not the log yet): no log of the damaged file fits it.
            ok = ok
                && run(QStringLiteral("PRAGMA application_id=%1;").arg(qint32(StoreIdentity::newIdentity())));
            if (ok && journalMode.compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0) {
                ok = run(QStringLiteral("PRAGMA journal_mode=WAL;")) && q.next()
                    && q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
                if (!ok && m_error.isEmpty())
                    m_error = QCoreApplication::translate(
                        "DamagedFileSwitch", "its journal cannot be the write-ahead log");
            }
            q.finish();
            db.close(); // the last connection: nothing is left in a log of its own
        }
    }
    QSqlDatabase::removeDatabase(connection);
    if (ok && QFileInfo(EngineFormat::logName(m_fresh)).size() > 0) {
        m_error
            = QCoreApplication::translate("DamagedFileSwitch", "\"%1\" keeps a write-ahead log").arg(m_fresh);
        return false;
    }
    QFile::remove(EngineFormat::logName(m_fresh));
    QFile::remove(EngineFormat::sharedMemoryName(m_fresh));
    return ok;
}

void DamagedFileSwitch::discard()
{
    for (const QString &companion : companions())
        QFile::remove(m_fresh + companion);
}

bool DamagedFileSwitch::begin()
{
    m_error.clear();
    m_inPlace = true;
    m_damaged = damagedName(m_file, QDateTime::currentDateTime());
    m_moves.clear();
    for (const QString &companion : companions())
        if (exists(m_file + companion))
            m_moves.append({m_file + companion, m_damaged + companion});
    m_moves.append({m_fresh, m_file});
    // The new file's bytes are on the disk (prepare()) before the mark that
    // makes a start take it; the mark is on the disk before the first rename.
    QSaveFile mark(m_mark);
    if (!mark.open(QIODevice::WriteOnly) || mark.write(QFileInfo(m_damaged).fileName().toUtf8() + '\n') < 0
        || !mark.commit() || !syncFolder(m_mark)) {
        m_error = QCoreApplication::translate("DamagedFileSwitch", "\"%1\" cannot be written: %2")
                      .arg(m_mark, mark.errorString());
        QFile::remove(m_mark);
        return false;
    }
    return true;
}

bool DamagedFileSwitch::step(int index)
{
    if (index < 0 || index >= m_moves.size())
        return false;
    if (!move(m_moves.at(index).first, m_moves.at(index).second, &m_error))
        return false;
    m_inPlace = false;
    return true;
}

bool DamagedFileSwitch::end()
{
    // The renames reach the disk before the mark goes.
    syncFolder(m_file);
    if (!QFile::remove(m_mark) && exists(m_mark)) {
        qWarning() << "DamagedFileSwitch"
                   << "the mark" << m_mark << "stays until the next start";
        return false;
    }
    syncFolder(m_file);
    // The file of this name is the new one.
    clearDamageNote(m_file);
    return true;
}

// Undoes the first `made` renames, newest first; the mark goes only when all
// of them are undone.
void DamagedFileSwitch::undo(int made)
{
    QString error;
    for (int i = made - 1; i >= 0; --i) {
        if (!move(m_moves.at(i).second, m_moves.at(i).first, &error)) {
            qWarning() << "DamagedFileSwitch"
                       << "cannot undo:" << error << "; the next start finishes the switch";
            return;
        }
    }
    m_inPlace = true;
    QFile::remove(m_mark);
    syncFolder(m_file);
}

bool DamagedFileSwitch::moveAside()
{
    if (!begin())
        return false;
    for (int i = 0; i < m_moves.size(); ++i) {
        if (!step(i)) {
            undo(i);
            return false;
        }
    }
    end();
    return true;
}

bool DamagedFileSwitch::finishInterrupted(const QString &fileName, QString *told, QString *error)
{
    const QString file = realName(fileName);
    const QString mark = markName(fileName);
    if (!exists(mark))
        return true;
    QFile marked(mark);
    const QString named
        = marked.open(QIODevice::ReadOnly) ? QString::fromUtf8(marked.readLine(4096)).trimmed() : QString();
    marked.close();
    // Only a name in the file's own folder that is not the file's.
    if (named.isEmpty() || named.contains(QLatin1Char('/')) || named == QLatin1String(".")
        || named == QLatin1String("..") || named == QFileInfo(file).fileName()) {
        *error = QCoreApplication::translate("DamagedFileSwitch", "\"%1\" does not name a file moved aside")
                     .arg(mark);
        return false;
    }
    const QString damaged = QFileInfo(file).path() + QLatin1Char('/') + named;
    const QString fresh = freshName(fileName);
    if (exists(fresh)) {
        // The new file has not taken the name yet: everything beside the
        // database is still the damaged file's.
        for (const QString &companion : companions()) {
            if (exists(file + companion) && !move(file + companion, damaged + companion, error))
                return false;
        }
        if (!move(fresh, file, error))
            return false;
    }
    syncFolder(file);
    if (!QFile::remove(mark) && exists(mark)) {
        *error = QCoreApplication::translate("DamagedFileSwitch", "\"%1\" cannot be removed").arg(mark);
        return false;
    }
    syncFolder(file);
    clearDamageNote(file); // the file of this name is the new one
    *told = QCoreApplication::translate("DamagedFileSwitch",
        "The switch to a new database file that the last run began is finished: "
        "\"%1\" is kept for repair as \"%2\" in the same folder, and \"%1\" is "
        "the new file.")
                .arg(fileName, named);
    return true;
}
