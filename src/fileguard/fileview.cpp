#include "fileguard/fileview.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fileguard/checkprogress.h"
#include "fileguard/engineformat.h"

namespace {

// The engine's file system for views ("doz-view"): a view's name opens the
// file it stands for read-only; every other file of the view (its log, the
// engine's temporary files) is the system's file system's as it is. The
// view's log index lives in the connection's memory: neither the index beside
// the file nor any file in the view's folder is used for it.
constexpr char kVfsName[] = "doz-view";

sqlite3_vfs *g_base = nullptr;

// The views of this process: the engine's full name of a view's name, and the
// file it stands for.
struct Registered
{
    QByteArray file;
    CheckProgress *progress = nullptr;
};
QMutex g_viewsLock;
QHash<QByteArray, Registered> g_views;

// The view's main file: the file itself, opened read-only by the base file
// system into the memory that follows this record.
struct ViewFile
{
    sqlite3_file head; // first: the engine sees a sqlite3_file
    sqlite3_file *inner;
    char *name; // the file's name, kept while it is open (the base keeps a pointer to it)
    CheckProgress *progress;
    std::vector<void *> *regions; // the log index, in the connection's memory
};

ViewFile *viewOf(sqlite3_file *file)
{
    return reinterpret_cast<ViewFile *>(file);
}

void freeRegions(ViewFile *view)
{
    if (!view->regions)
        return;
    for (void *region : *view->regions)
        std::free(region);
    delete view->regions;
    view->regions = nullptr;
}

int viewClose(sqlite3_file *file)
{
    ViewFile *view = viewOf(file);
    const int rc = view->inner->pMethods ? view->inner->pMethods->xClose(view->inner) : SQLITE_OK;
    freeRegions(view);
    sqlite3_free(view->name);
    view->name = nullptr;
    return rc;
}

int viewRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    ViewFile *view = viewOf(file);
    const int rc = view->inner->pMethods->xRead(view->inner, buffer, amount, offset);
    // A whole page: its first byte (after the file's header on page 1) says
    // what it holds.
    if (rc == SQLITE_OK && view->progress && amount >= 512 && (amount & (amount - 1)) == 0
        && offset % amount == 0) {
        const sqlite3_int64 page = offset / amount + 1;
        const unsigned char kind = static_cast<const unsigned char *>(buffer)[EngineFormat::pageKindOffset(page)];
        view->progress->pageRead(kind == EngineFormat::TableLeaf);
    }
    return rc;
}

int viewWrite(sqlite3_file *, const void *, int, sqlite3_int64)
{
    return SQLITE_READONLY;
}

int viewTruncate(sqlite3_file *, sqlite3_int64)
{
    return SQLITE_READONLY;
}

int viewSync(sqlite3_file *, int)
{
    return SQLITE_OK; // nothing was written
}

int viewFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    ViewFile *view = viewOf(file);
    return view->inner->pMethods->xFileSize(view->inner, size);
}

// Shared locks are taken on the file as any reader takes them, so that a
// writer in the old journal's way is waited for; no more than that: the view
// never writes, and never counts as the file's last connection (which would
// copy its log into the file at its close).
int viewLock(sqlite3_file *file, int level)
{
    if (level > SQLITE_LOCK_SHARED)
        return SQLITE_BUSY;
    ViewFile *view = viewOf(file);
    return view->inner->pMethods->xLock(view->inner, level);
}

int viewUnlock(sqlite3_file *file, int level)
{
    ViewFile *view = viewOf(file);
    return view->inner->pMethods->xUnlock(view->inner, level);
}

int viewCheckReservedLock(sqlite3_file *file, int *reserved)
{
    ViewFile *view = viewOf(file);
    return view->inner->pMethods->xCheckReservedLock(view->inner, reserved);
}

int viewFileControl(sqlite3_file *file, int op, void *arg)
{
    ViewFile *view = viewOf(file);
    return view->inner->pMethods->xFileControl(view->inner, op, arg);
}

int viewSectorSize(sqlite3_file *file)
{
    ViewFile *view = viewOf(file);
    return view->inner->pMethods->xSectorSize(view->inner);
}

int viewDeviceCharacteristics(sqlite3_file *file)
{
    ViewFile *view = viewOf(file);
    return view->inner->pMethods->xDeviceCharacteristics(view->inner);
}

int viewShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **mapped)
{
    ViewFile *view = viewOf(file);
    if (!view->regions)
        view->regions = new (std::nothrow) std::vector<void *>;
    if (!view->regions)
        return SQLITE_NOMEM;
    if (region < 0)
        return SQLITE_IOERR_SHMMAP;
    while (view->regions->size() <= std::size_t(region)) {
        if (!extend) {
            *mapped = nullptr;
            return SQLITE_OK;
        }
        void *made = std::calloc(1, std::size_t(size));
        if (!made)
            return SQLITE_NOMEM;
        view->regions->push_back(made);
    }
    *mapped = view->regions->at(std::size_t(region));
    return SQLITE_OK;
}

// One connection a view file: nobody else takes its index's locks.
int viewShmLock(sqlite3_file *, int, int, int)
{
    return SQLITE_OK;
}

void viewShmBarrier(sqlite3_file *)
{
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

int viewShmUnmap(sqlite3_file *file, int)
{
    freeRegions(viewOf(file));
    return SQLITE_OK;
}

const sqlite3_io_methods kViewMethods = {
    2, // up to the log index's methods; no memory mapping
    viewClose, viewRead, viewWrite, viewTruncate, viewSync, viewFileSize, viewLock, viewUnlock,
    viewCheckReservedLock, viewFileControl, viewSectorSize, viewDeviceCharacteristics, viewShmMap, viewShmLock,
    viewShmBarrier, viewShmUnmap, nullptr, nullptr};

int vfsOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    if (!(flags & SQLITE_OPEN_MAIN_DB) || !name)
        return g_base->xOpen(g_base, name, file, flags, outFlags);
    ViewFile *view = viewOf(file);
    std::memset(view, 0, sizeof(ViewFile));
    Registered registered;
    {
        QMutexLocker locked(&g_viewsLock);
        const auto found = g_views.constFind(QByteArray(name));
        if (found == g_views.constEnd())
            return SQLITE_CANTOPEN; // a view's name only, and only while the view lives
        registered = found.value();
    }
    view->name = sqlite3_mprintf("%s", registered.file.constData());
    if (!view->name)
        return SQLITE_NOMEM;
    view->inner = reinterpret_cast<sqlite3_file *>(view + 1);
    view->progress = registered.progress;
    // Read-only, by the file's plain name (not a URI: the base would look for
    // parameters behind it).
    const int readOnly
        = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_DELETEONCLOSE
                     | SQLITE_OPEN_URI))
        | SQLITE_OPEN_READONLY;
    int opened = 0;
    const int rc = g_base->xOpen(g_base, view->name, view->inner, readOnly, &opened);
    if (rc != SQLITE_OK) {
        if (view->inner->pMethods)
            view->inner->pMethods->xClose(view->inner);
        sqlite3_free(view->name);
        view->name = nullptr;
        return rc;
    }
    if (outFlags)
        *outFlags = (opened & ~SQLITE_OPEN_READWRITE) | SQLITE_OPEN_READONLY;
    view->head.pMethods = &kViewMethods;
    return SQLITE_OK;
}

int vfsDelete(sqlite3_vfs *, const char *name, int syncDir)
{
    return g_base->xDelete(g_base, name, syncDir);
}

int vfsAccess(sqlite3_vfs *, const char *name, int flags, int *result)
{
    return g_base->xAccess(g_base, name, flags, result);
}

int vfsFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return g_base->xFullPathname(g_base, name, size, out);
}

void *vfsDlOpen(sqlite3_vfs *, const char *name)
{
    return g_base->xDlOpen(g_base, name);
}

void vfsDlError(sqlite3_vfs *, int size, char *message)
{
    g_base->xDlError(g_base, size, message);
}

void (*vfsDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void)
{
    return g_base->xDlSym(g_base, handle, symbol);
}

void vfsDlClose(sqlite3_vfs *, void *handle)
{
    g_base->xDlClose(g_base, handle);
}

int vfsRandomness(sqlite3_vfs *, int size, char *out)
{
    return g_base->xRandomness(g_base, size, out);
}

int vfsSleep(sqlite3_vfs *, int microseconds)
{
    return g_base->xSleep(g_base, microseconds);
}

int vfsCurrentTime(sqlite3_vfs *, double *now)
{
    return g_base->xCurrentTime(g_base, now);
}

int vfsGetLastError(sqlite3_vfs *, int size, char *out)
{
    return g_base->xGetLastError(g_base, size, out);
}

int vfsCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *now)
{
    return g_base->xCurrentTimeInt64 ? g_base->xCurrentTimeInt64(g_base, now) : SQLITE_ERROR;
}

sqlite3_vfs g_viewVfs;

// Registers the file system once; false when the engine has none to build on.
bool viewVfsReady()
{
    static const bool ready = [] {
        if (sqlite3_initialize() != SQLITE_OK)
            return false;
        g_base = sqlite3_vfs_find(nullptr);
        if (!g_base)
            return false;
        std::memset(&g_viewVfs, 0, sizeof g_viewVfs);
        g_viewVfs.iVersion = 2;
        g_viewVfs.szOsFile = int(sizeof(ViewFile)) + g_base->szOsFile;
        g_viewVfs.mxPathname = g_base->mxPathname;
        g_viewVfs.zName = kVfsName;
        g_viewVfs.xOpen = vfsOpen;
        g_viewVfs.xDelete = vfsDelete;
        g_viewVfs.xAccess = vfsAccess;
        g_viewVfs.xFullPathname = vfsFullPathname;
        g_viewVfs.xDlOpen = vfsDlOpen;
        g_viewVfs.xDlError = vfsDlError;
        g_viewVfs.xDlSym = vfsDlSym;
        g_viewVfs.xDlClose = vfsDlClose;
        g_viewVfs.xRandomness = vfsRandomness;
        g_viewVfs.xSleep = vfsSleep;
        g_viewVfs.xCurrentTime = vfsCurrentTime;
        g_viewVfs.xGetLastError = vfsGetLastError;
        g_viewVfs.xCurrentTimeInt64 = vfsCurrentTimeInt64;
        return sqlite3_vfs_register(&g_viewVfs, 0) == SQLITE_OK;
    }();
    return ready;
}

// The engine's full name of `path`, as it gives it to the file system's open.
QByteArray engineName(const QString &path)
{
    QByteArray out(g_base->mxPathname + 1, '\0');
    if (g_base->xFullPathname(g_base, QFile::encodeName(path).constData(), out.size(), out.data()) != SQLITE_OK)
        return QByteArray();
    return QByteArray(out.constData());
}

bool isRealFolder(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

FileView::FileView(const QString &fileName, bool withLog, CheckProgress *progress)
{
    if (!viewVfsReady()) {
        m_error = QStringLiteral("the engine has no file system for views");
        return;
    }
    const QFileInfo info(fileName);
    m_dir = std::make_unique<QTemporaryDir>(info.absolutePath() + QLatin1Char('/') + folderPattern());
    if (!m_dir->isValid()) {
        m_error = m_dir->errorString();
        return;
    }
    // An empty file under the database's name: the engine looks beside it for
    // the log (and takes the mode of the files it makes from it). It is never
    // opened: the view's name opens the database itself.
    const QString path = m_dir->filePath(info.fileName());
    QFile placeholder(path);
    if (!placeholder.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        m_error = placeholder.errorString();
        return;
    }
    placeholder.close();
    const QString log = info.absoluteFilePath() + QStringLiteral("-wal");
    if (withLog && QFileInfo::exists(log)) {
        QFile source(log);
        if (!source.copy(path + QStringLiteral("-wal"))) {
            m_error = source.errorString();
            return;
        }
    }
    const QByteArray key = engineName(path);
    if (key.isEmpty()) {
        m_error = QStringLiteral("\"%1\" has no name the engine can open").arg(path);
        return;
    }
    {
        QMutexLocker locked(&g_viewsLock);
        g_views.insert(key, Registered{QFile::encodeName(info.absoluteFilePath()), progress});
    }
    m_key = QString::fromUtf8(key);
    m_uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?vfs=%1&mode=ro")
                                                                          .arg(QLatin1String(kVfsName));
}

FileView::~FileView()
{
    if (!m_key.isEmpty()) {
        QMutexLocker locked(&g_viewsLock);
        g_views.remove(m_key.toUtf8());
    }
}

QString FileView::connectOptions()
{
    return QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI");
}

QString FileView::folderPattern()
{
    return QStringLiteral(".doz-check-XXXXXX");
}

int FileView::removeLeftovers(const QString &folder, QStringList *failed)
{
    const QDir dir(folder);
    const QString prefix = folderPattern().section(QLatin1Char('X'), 0, 0); // ".doz-check-"
    int removed = 0;
    const QStringList names = dir.entryList({prefix + QLatin1Char('*')},
                                            QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        // Never through a link: only a folder itself, and only the files in it.
        if (!isRealFolder(path))
            continue;
        const QDir view(path);
        bool emptied = true;
        for (const QString &entry :
             view.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString inside = view.filePath(entry);
            if (isRealFolder(inside) || ::unlink(QFile::encodeName(inside).constData()) != 0) {
                emptied = false;
                if (failed)
                    failed->append(inside);
            }
        }
        if (emptied && ::rmdir(QFile::encodeName(path).constData()) == 0)
            ++removed;
        else if (failed && emptied)
            failed->append(path);
    }
    return removed;
}
