/*
 * Builds the creation text of each station table, judges before opening whether a file on disk can
 * serve as the writable database, and creates or upgrades the schema. fileProblem checks the
 * folder, the file, its companions, its header and its size in that order, and returns the first
 * problem found together with the operator's step. noRoom tests for free space by reserving bytes
 * in a file of its own. createNew and checkAndUpgrade each open a transaction with BEGIN, send
 * every statement through run, and roll back on the first failure, so the file stays as it was.
 * columnsOf and hasTable report through `ok` whether the schema could be read, which lets callers
 * tell an absent table from a damaged file.
 */
#include "store/storeschema.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <QVariant>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/storeengine.h"
#include "fileguard/engineformat.h"
#include "fileguard/storeidentity.h"

namespace StoreSchema {

namespace {

// One setting column of xeldata: its name and the type text copied as it stands into the creation
// statement.
struct ColumnDef
{
    const char *name;
    const char *type; // as written in the creation text (two blanks where the file has them)
};

// The setting columns in table order. xelColumns, xelColumnIsText, xeldataCreate and
// repairXelColumnsIn all read this array, so its order is the column order of a new table and the
// order in which columns are added to an old one. Some types carry a leading blank, which gives a
// new table's text a double space (for example "ac220aConf  INTEGER").
const ColumnDef xelColumnDefs[] = {
    {"stubName1", "TEXT"}, {"stubSO1", "INTEGER"}, {"stubType1", "INTEGER"},
    {"stubName2", "TEXT"}, {"stubSO2", "INTEGER"}, {"stubType2", "INTEGER"},
    {"stubName3", "TEXT"}, {"stubSO3", "INTEGER"}, {"stubType3", "INTEGER"},
    {"stubName4", "TEXT"}, {"stubSO4", "INTEGER"}, {"stubType4", "INTEGER"},
    {"ac220aName", "TEXT"}, {"ac220aConf", " INTEGER"}, {"ac220bName", "TEXT"}, {"ac220bConf", " INTEGER"},
    {"humidHighVal", "INTEGER"}, {"humidLowVal", "INTEGER"}, {"extHighValue", "INTEGER"},
    {"extLowValue", "INTEGER"}, {"voltHighVal", "INTEGER"}, {"voltLowVal", "INTEGER"},
    {"flUseMonitor", "INTEGER"}, {"monitorServer", "TEXT"}, {"monitorPort", "INTEGER"},
    {"flUseSNMP", "INTEGER"}, {"snmp_traps1", "TEXT"}, {"snmp_traps2", "TEXT"},
    {"snmp_traps3", "TEXT"}, {"snmp_traps4", "TEXT"},
    {"flUseSMTP", "INTEGER"}, {"smtpHost", "TEXT"}, {"smtpServ", "TEXT"}, {"smtpPort", "INTEGER"},
    {"devEmail", "TEXT"}, {"smtpLogin", "TEXT"}, {"smtpPass", "TEXT"}, {"smtpEmail0", "TEXT"},
    {"smtpEmail1", " TEXT"},
    {"flUseGPRS", "INTEGER"}, {"flModeGPRS", "INTEGER"}, {"gprsAPN", "TEXT"}, {"gprsUser", "TEXT"},
    {"gprsPass", "TEXT"}, {"gprsServ", "TEXT"}, {"gprsPort", "INTEGER"},
    {"flUseSMS", "INTEGER"}, {"telNumSMS1", "TEXT"}, {"telNumSMS2", "TEXT"},
    {"UseS0SMS", "INTEGER"}, {"UseS1SMS", "INTEGER"}, {"UseS2SMS", "INTEGER"}, {"UseS3SMS", "INTEGER"},
    {"UseHSMS", "INTEGER"}, {"UseTSMS", "INTEGER"}, {"UseBSMS", "INTEGER"}, {"UseAC0SMS", "INTEGER"},
    {"UseAC1SMS", "INTEGER"},
    {"flNet2RS", "INTEGER"}, {"nrBaud", "INTEGER"}, {"nrData", "INTEGER"}, {"nrParity", "INTEGER"},
    {"nrStop", "INTEGER"}, {"nrFlow", "INTEGER"},
    {"dev_dhcp", "INTEGER"}, {"dev_mask", "TEXT"}, {"dev_gateway", "TEXT"}, {"dev_dns", "TEXT"},
    {"adminLogin", "TEXT"}, {"adminPass", "TEXT"}, {"userLogin", "TEXT"}, {"userPass", "TEXT"},
    {"enbl_protect_st1", "INTEGER"}, {"enbl_protect_st2", "INTEGER"}, {"enbl_protect_st3", "INTEGER"},
    {"enbl_protect_st4", "INTEGER"},
    {"kdt", "INTEGER"}, {"tKdtNumber", "INTEGER"},
};
// Holds the array to the 78 that xelColumnIsText checks against: adding or removing a column stops
// the build until both agree.
static_assert(sizeof(xelColumnDefs) / sizeof(xelColumnDefs[0]) == 78, "xeldata has 78 setting columns");

const QString initdata = QStringLiteral("initdata");

// Runs one statement with nothing bound. On failure it writes the driver's error text to *error
// when `error` is given, and returns false.
bool run(QSqlDatabase &db, const QString &text, QString *error)
{
    QSqlQuery q(db);
    if (q.exec(text))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

// Adds the column only when no present column has that name, compared without case, so a second
// run on a half-upgraded file does nothing. Returns false when the columns cannot be read or the
// ALTER fails.
bool addColumnIfMissing(QSqlDatabase &db, const QString &table, const QString &column,
                        const QString &type, QString *error)
{
    bool read = false;
    const QStringList present = columnsOf(db, table, &read, error);
    if (!read)
        return false;
    if (present.contains(column, Qt::CaseInsensitive))
        return true;
    return run(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3;").arg(table, column, type), error);
}

} // namespace

const QStringList &xelColumns()
{
    // Built once, on the first call, from the definitions array; later calls return the same list.
    static const QStringList names = [] {
        QStringList list;
        for (const ColumnDef &c : xelColumnDefs)
            list << QLatin1String(c.name);
        return list;
    }();
    return names;
}

bool xelColumnIsText(int index)
{
    // An index outside 0 to 77 reads as not text. The type is trimmed so that a padded " TEXT"
    // still counts, for example smtpEmail1.
    return index >= 0 && index < 78 && QLatin1String(xelColumnDefs[index].type).trimmed() == QLatin1String("TEXT");
}

QString initdataCreate()
{
    // The AUTOINCREMENT id is the node id that the other tables name in their foreign keys.
    return QStringLiteral("CREATE TABLE %1(id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, type INTEGER, "
                          "ipaddr TEXT, parent INTEGER, descrpt TEXT, macID INTEGER, stopComm INTEGER);")
        .arg(initdata);
}

QString logdataCreate()
{
    return QStringLiteral("CREATE TABLE %1(number INTEGER PRIMARY KEY AUTOINCREMENT,id INTEGER,date DATETIME,"
                          "type INTEGER,channel INTEGER,FOREIGN KEY (id) REFERENCES %2 (id));")
        .arg(QStringLiteral("logdata"), initdata);
}

QString xeldataCreate(bool ifNotExists)
{
    QStringList defs;
    for (const ColumnDef &c : xelColumnDefs)
        defs << QLatin1String(c.name) + QLatin1Char(' ') + QLatin1String(c.type);
    // ifNotExists picks the plain CREATE used for a new file or the IF NOT EXISTS form used during
    // an upgrade.
    QString text = ifNotExists ? QStringLiteral("CREATE TABLE IF NOT EXISTS %1(") : QStringLiteral("CREATE TABLE %1(");
    // The number and id columns go before the settings and the foreign key after them; %1 and %2
    // are filled in on the return line.
    text += QStringLiteral("number INTEGER PRIMARY KEY AUTOINCREMENT,id INTEGER,") + defs.join(QLatin1Char(','))
            + QStringLiteral(",FOREIGN KEY (id) REFERENCES %2 (id));");
    return text.arg(QStringLiteral("xeldata"), initdata);
}

QString ctsdataCreate(bool ifNotExists)
{
    QString text = ifNotExists ? QStringLiteral("CREATE TABLE IF NOT EXISTS %1(") : QStringLiteral("CREATE TABLE %1(");
    text += QStringLiteral("number INTEGER PRIMARY KEY AUTOINCREMENT,id INTEGER,kdtLowThreshold INTEGER,"
                           "kdtHighThreshold INTEGER,kdtName TEXT,FOREIGN KEY (id) REFERENCES %2 (id));");
    return text.arg(QStringLiteral("ctsdata"), initdata);
}

QString versionCreate()
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (version INTEGER);").arg(QStringLiteral("version"));
}

QStringList xel2Tables(bool withSense)
{
    // Creation order of the xel2 tables; createNew passes false, and checkAndUpgrade passes true
    // to add the sense table as well.
    QStringList list{QStringLiteral("xel2data"), QStringLiteral("xel2_stubdata"), QStringLiteral("xel2_acdata"),
                     QStringLiteral("xel2_mon_eth_data"), QStringLiteral("xel2_snmp_data"),
                     QStringLiteral("xel2_smtp_data"), QStringLiteral("xel2_gprs_data"),
                     QStringLiteral("xel2_net2rs_data")};
    if (withSense)
        list << QStringLiteral("xel2_sense_data");
    return list;
}

QString xel2Create(const QString &table)
{
    const QString head = QStringLiteral("CREATE TABLE IF NOT EXISTS %1(number INTEGER PRIMARY KEY AUTOINCREMENT,id INTEGER");
    const QString tail = QStringLiteral("FOREIGN KEY (id) REFERENCES %2 (id));");
    QString text;
    // Every xel2 body ends in ", " so that the shared tail follows a separator. The sense table
    // does not start from head: its addr column comes before id. A name missing from the chain
    // leaves the text empty.
    if (table == QLatin1String("xel2data"))
        text = head + QStringLiteral(", numbStub INTEGER, numbAC220 INTEGER, numbHumid INTEGER, numbExtTemp INTEGER, "
                                     "numbVoltVal INTEGER, flgUseMonitor INTEGER, flgUseSNMP INTEGER, flgUseSMTP INTEGER, "
                                     "flgUseGPRS INTEGER, flgUseSMS INTEGER, flgNet2RS INTEGER, adminLogin TEXT, "
                                     "adminPass TEXT, userLogin TEXT, userPass TEXT, kdt INTEGER, tKdtNumber INTEGER,")
               + tail;
    else if (table == QLatin1String("xel2_stubdata"))
        text = head + QStringLiteral(",stubAddr INTEGER, stubName TEXT, stubSO INTEGER, stubType INTEGER, stubNotifyField INTEGER, ") + tail;
    else if (table == QLatin1String("xel2_acdata"))
        text = head + QStringLiteral(",ac220Addr INTEGER, ac220Name TEXT, ac220Conf INTEGER, ac220NotifyField INTEGER, ") + tail;
    else if (table == QLatin1String("xel2_mon_eth_data"))
        text = head + QStringLiteral(",monitorServer TEXT, monitorPort INTEGER, ") + tail;
    else if (table == QLatin1String("xel2_snmp_data"))
        text = head + QStringLiteral(",snmp_traps TEXT, ") + tail;
    else if (table == QLatin1String("xel2_smtp_data"))
        text = head + QStringLiteral(",smtpHost TEXT, smtpServer TEXT, smtpPORT INTEGER, devEmail TEXT, smtpLogin TEXT, "
                                     "smtpPass TEXT, smtpEmail0 TEXT, smtpEmail1 TEXT, ") + tail;
    else if (table == QLatin1String("xel2_gprs_data"))
        text = head + QStringLiteral(",flModeGPRS INTEGER, gprsAPN TEXT, gprsUser TEXT, gprsPass TEXT, gprsServ TEXT, "
                                     "gprsPort INTEGER, ") + tail;
    else if (table == QLatin1String("xel2_net2rs_data"))
        text = head + QStringLiteral(",nrBaud INTEGER, nrData INTEGER, nrParity INTEGER, nrStop INTEGER, nrFlow INTEGER, ") + tail;
    else if (table == QLatin1String("xel2_sense_data"))
        text = QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (number INTEGER PRIMARY KEY AUTOINCREMENT,addr INTEGER, "
                              "id INTEGER, type INTEGER, LowThreshold INTEGER, HighThreshold INTEGER, Name TEXT, "
                              "notifyField INTEGER, ") + tail;
    // %1 becomes the table name and %2, inside tail, becomes initdata.
    return text.arg(table, initdata);
}

QStringList columnsOf(QSqlDatabase &db, const QString &table, bool *ok, QString *error)
{
    QStringList list;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?);"));
    q.addBindValue(table);
    bool read = q.exec();
    if (read) {
        while (q.next())
            list << q.value(0).toString();
        // next() returns false both at the end and on a read error; the error state tells the two
        // apart.
        read = !q.lastError().isValid(); // a row that could not be read
    }
    // On failure the list is cleared, so a caller never acts on a partial set of columns.
    if (!read) {
        list.clear();
        if (error)
            *error = q.lastError().text();
    }
    if (ok)
        *ok = read;
    return list;
}

bool hasTable(QSqlDatabase &db, const QString &table, bool *ok, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?;"));
    q.addBindValue(table);
    // found is true only when the query ran and returned a row; a missing table gives no row.
    const bool found = q.exec() && q.next();
    const bool read = !q.lastError().isValid();
    if (!read && error)
        *error = q.lastError().text();
    if (ok)
        *ok = read;
    // A failed read returns false even when a row came back, with `ok` false to mark the schema as
    // unreadable.
    return found && read;
}

QString noRoom(const QString &fileName, qint64 bytes)
{
    const QFileInfo info(fileName);
    // The probe must land on the disk that holds the real file. A link to an existing target
    // resolves to its canonical path, and a dangling link to the path it names, which is where the
    // file would be made.
    const QString file = info.isSymLink() ? (info.exists() ? info.canonicalFilePath() : info.symLinkTarget())
                                          : info.absoluteFilePath();
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    // A file without a name where the file system makes one (nothing is left
    // in the folder whatever ends the station meanwhile), else a named one
    // that goes at once.
    QByteArray probe;
    // O_TMPFILE makes a file with no name in the folder. File systems without it answer with one
    // of the three errors checked next, and a named file is then made and unlinked at once.
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        probe = folder + "/.doz-room-probe-XXXXXX";
        fd = ::mkostemp(probe.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(probe.constData());
    }
    // A failure to make the probe counts as lack of room only for ENOSPC or EDQUOT. Any other
    // error returns empty and is left for fileProblem to report.
    if (fd < 0) {
        const int error = errno;
        return error == ENOSPC || error == EDQUOT ? QString::fromLocal8Bit(std::strerror(error)) : QString();
    }
    // posix_fallocate returns its error number instead of setting errno. With the default 256 KiB
    // on a full disk it returns ENOSPC, and the result is strerror's text for it. The probe has no
    // name or was unlinked, so closing it frees the room.
    const int error = ::posix_fallocate(fd, 0, bytes);
    ::close(fd);
    return error == ENOSPC || error == EDQUOT ? QString::fromLocal8Bit(std::strerror(error)) : QString();
}

namespace {

// What the operator does about a file that is no usable database: a copy in
// its place, or a new database.
QString copyOrNewStep(const QString &fileName)
{
    return QCoreApplication::translate("StoreSchema", "Put a copy of the database in its place (the station's copies lie in the folders listed under "
              "\"Back up to:\" in its settings), or move \"%1\" out of the folder so that the station makes a new "
              "one; then start the station again.")
        .arg(fileName);
}

QString rightsStep(const QString &name)
{
    return QCoreApplication::translate("StoreSchema", "Let the user who runs the station read and write \"%1\"; then start the station again.").arg(name);
}

// A companion of the file that the engine opens beside it (the log, the log's
// index): absent, or a plain file the station can read and write. Anything
// else lets the engine open the database only for reading, or not at all.
Problem companionProblem(const QString &name)
{
    // lstat does not follow links, so a link is seen as one. A name that cannot be looked up
    // counts as absent, which is no problem.
    struct stat st {};
    if (::lstat(QFile::encodeName(name).constData(), &st) != 0)
        return Problem();
    const QString moveAway = QCoreApplication::translate("StoreSchema", "Move \"%1\" out of the database's folder (the engine makes it anew); then start "
                                "the station again.")
                                 .arg(name);
    if (S_ISLNK(st.st_mode))
        return Problem{QCoreApplication::translate("StoreSchema", "\"%1\" is a link: the engine does not follow it, and would open the database only "
                          "for reading")
                           .arg(name),
                       moveAway};
    if (!S_ISREG(st.st_mode))
        return Problem{QCoreApplication::translate("StoreSchema", "\"%1\" is not a file: the engine would open the database only for reading").arg(name),
                       moveAway};
    // access tests the rights of the running user, and the mode test catches a file that has no
    // write bit set for anyone, which counts as unwritable even for root. The reason shown is
    // always strerror(EACCES).
    if (::access(QFile::encodeName(name).constData(), R_OK | W_OK) != 0 || (st.st_mode & 0222) == 0)
        return Problem{QCoreApplication::translate("StoreSchema", "\"%1\" cannot be written: %2").arg(name, QString::fromLocal8Bit(std::strerror(EACCES))),
                       rightsStep(name)};
    return Problem();
}

} // namespace

Problem fileProblem(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString folder = info.absolutePath();
    // The engine keeps its journal beside the file: the folder must take new files.
    QTemporaryFile probe(folder + QStringLiteral("/.doz-write-probe-XXXXXX"));
    if (!probe.open())
        return Problem{QCoreApplication::translate("StoreSchema", "the folder \"%1\" cannot be written: %2").arg(folder, probe.errorString()),
                       QCoreApplication::translate("StoreSchema", "Let the user who runs the station write in the folder \"%1\"; then start the station "
                          "again.")
                           .arg(folder)};
    probe.close();
    // Nothing at that name: a new database will be made there, so no more checks apply. A dangling
    // link passes on and fails isFile below.
    if (!info.exists() && !info.isSymLink())
        return Problem();
    if (!info.isFile())
        return Problem{QCoreApplication::translate("StoreSchema", "\"%1\" is not a file").arg(fileName),
                       QCoreApplication::translate("StoreSchema", "Move \"%1\" out of the folder: the station then makes a new database in its place; then "
                          "start the station again.")
                           .arg(fileName)};
    // The companions are named after a link's target, since the engine keeps them beside the real
    // file.
    const QString real = info.isSymLink() ? info.canonicalFilePath() : fileName;
    QFile file(fileName);
    // Opening for reading and writing tests the user's rights, and the same handle later reads the
    // header.
    if (!file.open(QIODevice::ReadWrite))
        return Problem{QCoreApplication::translate("StoreSchema", "\"%1\" cannot be written: %2").arg(fileName, file.errorString()), rightsStep(fileName)};
    // Root writes any file: what its mode says counts for root too.
    struct stat st {};
    // The mode is shown in octal padded to four digits, for example mode 0444 appears as "(0444)".
    if (::stat(QFile::encodeName(fileName).constData(), &st) == 0 && (st.st_mode & 0222) == 0)
        return Problem{QCoreApplication::translate("StoreSchema", "\"%1\" cannot be written: %2")
                           .arg(fileName, QCoreApplication::translate("StoreSchema", "its mode lets nobody write it (%1)")
                                              .arg(QString::number(st.st_mode & 07777, 8)
                                                       .rightJustified(4, QLatin1Char('0')))),
                       rightsStep(fileName)};
    // The log is checked first, then its index; the first problem found is returned.
    for (const QString &companion : {EngineFormat::logName(real), EngineFormat::sharedMemoryName(real)})
        if (const Problem problem = companionProblem(companion); problem.found())
            return problem;
    const qint64 size = file.size();
    // An empty file passes and is treated as a new database.
    if (size == 0)
        return Problem(); // a new database
    const QByteArray bytes = file.read(EngineFormat::HeaderBytes);
    // Fewer bytes than a whole header: the file is shorter than any database.
    if (bytes.size() < EngineFormat::HeaderBytes)
        return Problem{QCoreApplication::translate("StoreSchema", "\"%1\" is too short to be a database (%2 bytes)").arg(fileName).arg(size),
                       copyOrNewStep(fileName)};
    if (!EngineFormat::isDatabaseHeader(bytes))
        return Problem{QCoreApplication::translate("StoreSchema", "\"%1\" is not a database").arg(fileName), copyOrNewStep(fileName)};
    const EngineFormat::Header header = EngineFormat::headerOf(bytes);
    const QString newerStep = QCoreApplication::translate("StoreSchema", "Open \"%1\" with the program that wrote it, or put a copy of the station's "
                                 "database in its place (the copies lie in the folders listed under \"Back up to:\" "
                                 "in the settings); then start the station again.")
                                  .arg(fileName);
    // A file whose format a newer engine wrote can be read but not written
    // (write version above 2), or not even read (read version above 2).
    if (header.readVersion > 2)
        return Problem{QCoreApplication::translate("StoreSchema", "\"%1\" is of a newer file format (read version %2) and cannot be read")
                           .arg(fileName)
                           .arg(header.readVersion),
                       newerStep};
    // The read version is checked first, so a file that cannot be read at all is not reported as
    // only read-only.
    if (header.writeVersion > 2)
        return Problem{QCoreApplication::translate("StoreSchema", "\"%1\" is of a newer file format (write version %2) and can only be read")
                           .arg(fileName)
                           .arg(header.writeVersion),
                       newerStep};
    // Validity is judged after the version checks, so a newer file is reported by its version
    // rather than as no database.
    if (!header.valid)
        return Problem{QCoreApplication::translate("StoreSchema", "\"%1\" is not a database (page size %2)").arg(fileName).arg(header.pageSize),
                       copyOrNewStep(fileName)};
    const qint64 pageSize = header.pageSize;
    // A checkpoint copies the log's pages into the file in page order, page 1
    // first: cut short in the middle, it leaves a file that lacks pages its
    // header counts, beside a whole log that holds them. With such a log the
    // size that counts is the one of the log's last commit. (Whether the log is
    // the file's own is judged afterwards: see LogBelonging.)
    const auto heldByLog = [&real, size, pageSize] {
        // Reads the log only when called, and asks whether it holds pages beyond the file's whole
        // pages: a 10240-byte file with 4096-byte pages has 2 whole pages.
        return EngineFormat::readLog(EngineFormat::logName(real)).holdsPagesBeyond(quint32(size / pageSize));
    };
    // A size that is not a whole number of pages passes only when the log holds the rest; because
    // of the && the log is read only in that case.
    if (size % pageSize != 0 && !heldByLog())
        return Problem{QCoreApplication::translate("StoreSchema", "\"%1\" is cut short (%2 bytes, pages of %3)").arg(fileName).arg(size).arg(pageSize),
                       copyOrNewStep(fileName)};
    // The page count is used only when the header marks it valid. With 5 pages of 4096 bytes the
    // expected size is 20480, and a 16384-byte file is cut short unless the log holds the missing
    // page.
    if (header.pagesValid) {
        const qint64 expected = qint64(header.pages) * pageSize;
        if (size < expected && !heldByLog())
            return Problem{QCoreApplication::translate("StoreSchema", "\"%1\" is cut short (%2 of %3 bytes)").arg(fileName).arg(size).arg(expected),
                           copyOrNewStep(fileName)};
    }
    // A file longer than its counted pages passes.
    return Problem();
}

StoredVersion readVersion(QSqlDatabase &db)
{
    // Starts unreadable, with no row and version 0, until the schema has been read.
    StoredVersion v;
    QSqlQuery q(db);
    // count(*) always yields one row, so a failing next() means the query itself failed.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'version';"))
        || !q.next()) {
        v.error = q.lastError().text();
        return v;
    }
    const bool hasTable = q.value(0).toInt() > 0;
    // Releases the first statement before the query object runs the next one.
    q.finish();
    // The schema could be read; with no version table, hasRow stays false.
    v.readable = true;
    if (!hasTable)
        return v;
    if (!q.exec(QStringLiteral("SELECT \"version\" FROM %1;").arg(QStringLiteral("version")))) {
        v.readable = false;
        v.error = q.lastError().text();
        return v;
    }
    if (q.next()) {
        v.hasRow = true;
        // Read by column name; a NULL or text that is not a number gives 0 through toInt.
        v.version = q.record().value(QStringLiteral("version")).toInt();
    } else if (q.lastError().isValid()) { // the row is there but cannot be read
        v.readable = false;
        v.error = q.lastError().text();
    }
    return v;
}

bool applyPragmas(QSqlDatabase &db, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL;"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    return applyConnectionPragmas(db, error);
}

bool applyConnectionPragmas(QSqlDatabase &db, QString *error)
{
    // synchronous belongs to the connection rather than the file, so every connection sets it
    // itself.
    return run(db, QStringLiteral("PRAGMA synchronous=NORMAL;"), error);
}

bool ensureIndexes(QSqlDatabase &db, QString *error)
{
    bool read = false;
    // An absent logdata returns `read`: true when the schema was read and there is nothing to
    // index, false when it could not be read.
    if (!hasTable(db, QStringLiteral("logdata"), &read, error))
        return read; // no table of events: nothing to index, unless the schema could not be read
    // Both indexes use IF NOT EXISTS, so repeated calls change nothing; the second runs only after
    // the first succeeds.
    return run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS logdata_id_date ON logdata(id, date);"), error)
           && run(db, QStringLiteral("CREATE INDEX IF NOT EXISTS logdata_date ON logdata(date);"), error);
}

bool createNew(QSqlDatabase &db, QString *error)
{
    // Every table, the version row and the indexes go into one commit, so no half-made file is
    // left.
    if (!run(db, QStringLiteral("BEGIN;"), error))
        return false;
    QStringList steps{initdataCreate(), logdataCreate(), xeldataCreate(false), ctsdataCreate(false)};
    for (const QString &table : xel2Tables(false))
        steps << xel2Create(table);
    // The new file's version row holds currentVersion, 2.
    steps << versionCreate() << QStringLiteral("INSERT INTO %1 (version) VALUES(%2);").arg(QStringLiteral("version")).arg(currentVersion);
    for (const QString &step : steps) {
        if (!run(db, step, error)) {
            // Rolls back with nullptr so the first failure stays in *error.
            run(db, QStringLiteral("ROLLBACK;"), nullptr);
            return false;
        }
    }
    // Runs inside the same transaction; logdata was just made, so both indexes are created.
    if (!ensureIndexes(db, error)) {
        run(db, QStringLiteral("ROLLBACK;"), nullptr);
        return false;
    }
    // The file's first commit, counted as every later one (see StoreIdentity).
    QSqlError failure;
    // StoreEngine::commit ends the transaction; on failure its error text is returned and the
    // transaction rolled back.
    if (StoreEngine::commit(db, true, &failure))
        return true;
    if (error)
        *error = failure.text();
    run(db, QStringLiteral("ROLLBACK;"), nullptr);
    return false;
}

static bool repairXelColumnsIn(QSqlDatabase &db, QString *error)
{
    // Every setting column the table lacks, in table order (older files lack the
    // protection and probe columns, hand-repaired ones may lack others).
    bool read = false;
    // The present columns are read once; a failed read stops the repair before any change.
    const QStringList present = columnsOf(db, QStringLiteral("xeldata"), &read, error);
    if (!read)
        return false;
    for (const ColumnDef &c : xelColumnDefs) {
        const QString name = QLatin1String(c.name);
        if (present.contains(name, Qt::CaseInsensitive))
            continue;
        // The type is trimmed, so an added column gets single-spaced type text.
        if (!run(db, QStringLiteral("ALTER TABLE xeldata ADD COLUMN %1 %2;").arg(name, QLatin1String(c.type).trimmed()), error))
            return false;
    }
    return true;
}

CheckResult checkAndUpgrade(QSqlDatabase &db, QString *error)
{
    // One transaction: a file whose check or upgrade fails is left as it was.
    if (!run(db, QStringLiteral("BEGIN;"), error))
        return CheckVersionFailed;
    // Rolls back and passes the result through; the ROLLBACK's own error is not recorded, so the
    // first error stays.
    const auto undo = [&db](CheckResult result) {
        run(db, QStringLiteral("ROLLBACK;"), nullptr);
        return result;
    };
    // Only a failure to make the version table gives CheckVersionFailed; every later failure gives
    // CheckUpgradeFailed.
    if (!run(db, versionCreate(), error))
        return undo(CheckVersionFailed);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT \"version\" FROM %1;").arg(QStringLiteral("version")))) {
        if (error)
            *error = q.lastError().text();
        return undo(CheckUpgradeFailed);
    }
    const bool hasRow = q.next();
    if (!hasRow && q.lastError().isValid()) { // a version row that cannot be read
        if (error)
            *error = q.lastError().text();
        q.finish();
        return undo(CheckUpgradeFailed);
    }
    // No row counts as version 0, which is not currentVersion, so the stopComm step below runs for
    // such a file.
    const int version = hasRow ? q.record().value(QStringLiteral("version")).toInt() : 0;
    q.finish();
    // A row holding, say, 3 rolls back (undoing even the version table's creation) and reports
    // CheckOk with nothing changed.
    if (hasRow && version != 1 && version != currentVersion)
        return undo(CheckOk); // another version: nothing is changed

    bool ok = true;
    if (!hasRow) {
        // An older file: every table and column of version 2 that it lacks.
        ok = run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS ") + initdataCreate().mid(13), error)
             && run(db, QStringLiteral("CREATE TABLE IF NOT EXISTS ") + logdataCreate().mid(13), error);
        // An older file also gets xel2_sense_data, which createNew does not make.
        for (const QString &table : xel2Tables(true))
            ok = ok && run(db, xel2Create(table), error);
        ok = ok && run(db, xeldataCreate(true), error) && run(db, ctsdataCreate(true), error);
        // macID is added only to files without a version row.
        ok = ok && addColumnIfMissing(db, initdata, QStringLiteral("macID"), QStringLiteral("INTEGER"), error);
    }
    if (version != currentVersion)
        ok = ok && addColumnIfMissing(db, initdata, QStringLiteral("stopComm"),
                                      QStringLiteral("INTEGER  NOT NULL DEFAULT (1)"), error);
    if (!hasRow)
        ok = ok && repairXelColumnsIn(db, error)
             && run(db, QStringLiteral("INSERT INTO %1 (version) VALUES(%2);").arg(QStringLiteral("version")).arg(currentVersion), error);
    else if (version == 1)
        ok = ok && run(db, QStringLiteral("UPDATE %1 SET version = %2;").arg(QStringLiteral("version")).arg(currentVersion), error);
    // Index creation joins the same transaction and stops the upgrade if it fails.
    ok = ok && ensureIndexes(db, error);
    if (!ok)
        return undo(CheckUpgradeFailed);
    // A failed COMMIT is rolled back too and reported as a failed upgrade.
    if (!run(db, QStringLiteral("COMMIT;"), error))
        return undo(CheckUpgradeFailed);
    return CheckOk;
}

bool repairXelColumns(QSqlDatabase &db, QString *error)
{
    // Adds the missing xeldata columns, then creates ctsdata when it is missing, using the
    // creation text with a blank between the table name and its opening parenthesis.
    return repairXelColumnsIn(db, error) && run(db, ctsdataCreate(true).replace(QStringLiteral("ctsdata("), QStringLiteral("ctsdata (")), error);
}

} // namespace StoreSchema
