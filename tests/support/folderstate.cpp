/*
 * Maps each entry of a folder to the hex SHA-256 of its bytes, or "<folder>" when the entry does
 * not open for reading, as a subfolder does.
 */
#include "folderstate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QStringList>

QMap<QString, QByteArray> folderState(const QString &dir)
{
    QMap<QString, QByteArray> state;
    for (const QString &name : QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile f(QDir(dir).filePath(name));
        state.insert(name, f.open(QIODevice::ReadOnly)
                               ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex()
                               : QByteArray("<folder>"));
    }
    return state;
}
