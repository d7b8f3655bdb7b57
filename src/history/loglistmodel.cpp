/*
 * Keeps owned LogEntry pointers in `entries` but tells views of only the first `m_shownRows` of
 * them. addEntry appends without telling the views. addEntries and refresh announce the unseen
 * tail in one insertion and then trim the oldest rows beyond `m_maxRows`. The destructor and
 * slotClrHist delete every entry, so a pointer handed in must not be deleted elsewhere.
 */
#include "history/loglistmodel.h"

LogListModel::LogListModel(QObject *parent) : QAbstractListModel(parent) {}

LogListModel::~LogListModel()
{
    qDeleteAll(entries);
}

int LogListModel::rowCount(const QModelIndex &) const
{
    // Views see the rows they have been told of; the added ones come with refresh().
    return m_shownRows;
}

QVariant LogListModel::data(const QModelIndex &index, int role) const
{
    // Rows appended but not yet announced count as out of range, so a view never reads a row it
    // was not told of.
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.row() >= m_shownRows
        || index.column() != 0)
        return QVariant();
    const LogEntry *e = entries.at(index.row());
    switch (role) {
    // The display text is empty on purpose; the line is available through the time, source, text
    // and level roles and, for screen readers, AccessibleTextRole.
    case Qt::DisplayRole: return QString();
    case Qt::AccessibleTextRole: return shownLine(*e);
    case TimeRole: return e->time;
    case SourceRole: return e->source;
    case TextRole: return e->text;
    case LevelRole: return e->level;
    default: return QVariant();
    }
}

QString LogListModel::oneLine(QString text)
{
    // "\r\n" goes first so that a Windows line break becomes one blank rather than two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

QString LogListModel::shownLine(const LogEntry &entry)
{
    return oneLine(entry.time + entry.source + entry.text);
}

void LogListModel::addEntry(LogEntry *entry)
{
    if (entry)
        entries.append(entry);
}

void LogListModel::addEntries(const QList<LogEntry *> &added)
{
    for (LogEntry *entry : added)
        if (entry)
            entries.append(entry);
    showAdded();
    dropOldest();
}

void LogListModel::refresh()
{
    showAdded();
    dropOldest();
    // Covers every shown row, so views redraw all of them and not just the newly added ones.
    if (m_shownRows > 0)
        emit dataChanged(index(0), index(m_shownRows - 1));
}

void LogListModel::setMaxRows(int rows)
{
    // A negative limit is stored as 0, which means no limit.
    m_maxRows = qMax(0, rows);
    dropOldest();
}

void LogListModel::showAdded()
{
    const int total = int(entries.size());
    if (total > m_shownRows) {
        // With 5 entries and 3 shown, rows 3 to 4 are announced and m_shownRows becomes 5.
        beginInsertRows(QModelIndex(), m_shownRows, total - 1);
        m_shownRows = total;
        endInsertRows();
    }
}

void LogListModel::dropOldest()
{
    if (m_maxRows <= 0 || m_shownRows <= m_maxRows)
        return;
    // With 105 shown rows and a limit of 100, rows 0 to 4 are removed; they are deleted and taken
    // out of the list between beginRemoveRows and endRemoveRows.
    const int drop = m_shownRows - m_maxRows;
    beginRemoveRows(QModelIndex(), 0, drop - 1);
    qDeleteAll(entries.cbegin(), entries.cbegin() + drop);
    entries.remove(0, drop);
    m_shownRows -= drop;
    endRemoveRows();
}

void LogListModel::slotClrHist()
{
    beginResetModel();
    qDeleteAll(entries);
    entries.clear();
    m_shownRows = 0;
    endResetModel();
}
