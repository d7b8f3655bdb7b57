#include "store/fileview.h"

#include <QFile>
#include <QFileInfo>

#include <unistd.h>

FileView::FileView(const QString &fileName, bool withLog)
{
    const QFileInfo info(fileName);
    m_dir = std::make_unique<QTemporaryDir>(info.absolutePath() + QStringLiteral("/.doz-check-XXXXXX"));
    if (!m_dir->isValid()) {
        m_error = m_dir->errorString();
        return;
    }
    const QString path = m_dir->filePath(info.fileName());
    // A second name of the same file: nothing is copied, and what the engine
    // opens read-only it cannot change under any name.
    if (::link(QFile::encodeName(info.absoluteFilePath()).constData(), QFile::encodeName(path).constData())
        != 0) {
        QFile source(fileName);
        if (!source.copy(path)) {
            m_error = source.errorString();
            return;
        }
    }
    const QString log = fileName + QStringLiteral("-wal");
    if (withLog && QFileInfo::exists(log)) {
        QFile source(log);
        if (!source.copy(path + QStringLiteral("-wal"))) {
            m_error = source.errorString();
            return;
        }
    }
    m_path = path;
}

FileView::~FileView() = default;
