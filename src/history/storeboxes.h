#pragma once

#include <QMessageBox>
#include <QString>

// The store's reports to the operator. Their texts are the main window's (context
// "MainWindow" in the catalogs).
namespace StoreBoxes {

// A failed statement: the critical diagnostic and the box titled "Error".
void reportFailure(const char *operation, const QString &message, const QString &driverError);

// A failure the station cannot go on after: reported as above (the operator
// closes the box), then the fatal diagnostic and exit code 1.
[[noreturn]] void fatalFailure(const char *operation, const QString &message, const QString &driverError);

// A box that does not hold up the caller: storing goes on while it is open.
void showStorageBox(QMessageBox::Icon icon, const QString &title, const QString &text);

} // namespace StoreBoxes
