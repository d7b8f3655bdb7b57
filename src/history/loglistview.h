#pragma once

#include <QListView>
#include <QRect>

class QModelIndex;
class QWidget;

// The list of the live log and of the history. While it does not show (its tab
// is not the current one, or is closed) its rows have no place on the screen:
// a screen reader, which asks where a row stands to tell whether it shows, then
// finds none of them showing. The toolkit asks only whether a row lies within
// the list's rectangle, which a hidden list keeps.
class LogListView : public QListView
{
    Q_OBJECT
public:
    explicit LogListView(QWidget *parent = nullptr);

    QRect visualRect(const QModelIndex &index) const override;
};
