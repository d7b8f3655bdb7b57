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
    QVariant data(const QModelIndex &index, int role) const override;

    // Appends the entry (the model owns it from now on); views learn of it at refresh().
    void addEntry(LogEntry *entry);
    // Tells the views that the rows changed.
    void refresh();

public slots:
    void slotClrHist();

private:
    QList<LogEntry *> entries;
    int m_shownRows = 0; // rows the views have been told of
};
