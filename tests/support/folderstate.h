#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// Every entry of the folder `dir` (hidden ones too) with a digest of its
// bytes ("<folder>" for a folder): two states compare equal only when the
// folder holds the same names with the same bytes.
QMap<QString, QByteArray> folderState(const QString &dir);
