#pragma once

#include <QAbstractListModel>
#include <QList>

// One line of an event log.
struct LogEntry
{
    QString time;
    QString source;
    QString text;
    int level = 0;
};

// The live event log and the history list. Owns the entries added to it.
class LogListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { TimeRole = 33, SourceRole = 34, TextRole = 35, LevelRole = 36 };

    explicit LogListModel(QObject *parent = nullptr);
    ~LogListModel() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    // The roles below; a row's accessible name (Qt::AccessibleTextRole) is its
    // line as shown, which a screen reader reads for the row.
    QVariant data(const QModelIndex &index, int role) const override;

    // A text as a list shows it, in one line: line breaks (a database error
    // under its message) as blanks.
    static QString oneLine(QString text);
    // The entry's line as the lists show it: time, source and text in one line.
    static QString shownLine(const LogEntry &entry);

    // Appends the entry (the model owns it from now on); views learn of it at refresh().
    void addEntry(LogEntry *entry);
    // Appends the entries (the model owns them from now on) and shows them at
    // once, in one insertion; then drops the oldest rows beyond the limit.
    void addEntries(const QList<LogEntry *> &added);
    // Tells the views that the rows changed.
    void refresh();

    // The most rows kept (0: no limit). Beyond it the oldest rows are dropped
    // whenever rows are shown; the live log keeps LiveLogRows.
    void setMaxRows(int rows);
    int maxRows() const { return m_maxRows; }
    static constexpr int LiveLogRows = 100000;

public slots:
    void slotClrHist();

private:
    void showAdded();
    void dropOldest();

    QList<LogEntry *> entries;
    int m_shownRows = 0; // rows the views have been told of
    int m_maxRows = 0;
};
