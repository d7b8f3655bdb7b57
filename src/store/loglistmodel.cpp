/*
 * Flat list of owned log entries: only the root has rows, and destruction deletes every entry.
 */
#include "store/loglistmodel.h"

LogListModel::LogListModel(QObject *parent) : QAbstractListModel(parent) {}
LogListModel::~LogListModel() { qDeleteAll(m_lines); }
int LogListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_lines.size()); }
QVariant LogListModel::data(const QModelIndex &, int) const { return QVariant(); }
