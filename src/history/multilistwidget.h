#pragma once

#include <QComboBox>
#include <QList>
#include <QMargins>
#include <QStringList>

class QStandardItem;

// A combo box whose items are check boxes; the closed box shows the checked
// items' texts joined by ", " and cut to its width, or "All" when none is checked.
// A screen reader reads the box as it shows, never as its current item (which
// it does not show).
class MultiListWidget : public QComboBox
{
    Q_OBJECT
public:
    MultiListWidget();
    ~MultiListWidget() override;

    QList<int> checkedRows() const { return checkedRowList; }
    QString shownText() const { return displayText; }
    // What the box is read as: the text it shows (uncut before it was laid out).
    QString spokenText() const;
    void setCheckedTexts(const QStringList &texts);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void slotModelRowsInserted(const QModelIndex &parent, int first, int last);
    void slotModelRowsRemoved(const QModelIndex &parent, int first, int last);
    void slotModelItemChanged(QStandardItem *item);

private:
    void collectCheckedItems();
    void updateDisplayText();
    // The checked items' texts joined, or "All"; not cut.
    QString joinedText() const;
    // Tells a screen reader of a changed text.
    void announceText(const QString &before);

    QStringList checkedTextList;
    QList<int> checkedRowList;
    QString displayText;
    QMargins textMargins{3, 1, -23, 0};
};
