#pragma once

#include <QDir>
#include <QHash>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "stubdeviceform.h"

struct GatewayDesc;
class MainWindow;
class MTreeWidget;
class QTreeWidgetItem;

// A device form for tree tests: only its alarm word matters.
using TestDevice = StubDeviceForm;

// A main window in a temporary working directory with free ports, whose tree is
// built from text (see treetext.h) through the window's own placement operations,
// and written back as text with the icons of every column:
//   name[:kind][!count][=icon of column 0 when not the usual one][{col:icon,...}]
// The usual icon is the folder for objects, the green monitor for devices and
// none for the root.
class TreeWindow
{
public:
    TreeWindow();
    ~TreeWindow();

    MainWindow *w() const { return m_window.get(); }
    MTreeWidget *tree() const;
    // Empties the tree and the node list and builds `text` in their place.
    void build(const QString &text);
    GatewayDesc *node(const QString &name) const;
    QTreeWidgetItem *item(const QString &name) const;
    // The tree items with their icons, as text.
    QString items() const;
    // The node chain from the root record, as text (no icons).
    QString chain() const;
    // Selects a node as the place of the next operation (the main window's current item).
    void select(const QString &name);
    QString databasePath() const { return m_dir.filePath(QStringLiteral("database.db3")); }
    // The committed rows of "initdata" below the root as "id:name@parent", by id;
    // and the same written from the records of the node list.
    QString storedRows() const;
    QString expectedRows() const;

private:
    void writeItem(QTreeWidgetItem *item, QString &out) const;
    QString iconName(const QIcon &icon) const;

    QTemporaryDir m_dir;
    QString m_oldDir;
    std::unique_ptr<MainWindow> m_window;
    QHash<qint64, QString> m_iconNames;
};

// Drops the icon annotations ("=..." and "{...}") from a tree text.
QString withoutIcons(const QString &text);

class pageWizard1;
// The controller at the add-device wizard's address answers the page's
// question for its name (handed to the question as the SNMP client hands an
// answer); true once the page has taken it and handed the record on.
bool answerWizardQuestion(pageWizard1 *page, const QString &name);
