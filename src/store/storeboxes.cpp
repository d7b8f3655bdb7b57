/*
 * Tells the operator of store failures: reportFailure logs the text and shows a modal error box;
 * fatalFailure records a one-line reason with setStartEnding, reports the same way, then passes
 * the operation to FileLog::endProcess; showStorageBox shows a non-modal box that deletes itself.
 */
#include "store/storeboxes.h"

#include <QCoreApplication>
#include <QtDebug>

#include "forms/messageboxes.h"
#include "store/filelog.h"

namespace StoreBoxes {

void reportFailure(const char *operation, const QString &message, const QString &driverError)
{
    const QString text = message + QStringLiteral("\r\n") + driverError;
    qCritical() << operation << QStringLiteral("\"%1\"").arg(text);
    QMessageBox::critical(nullptr, QCoreApplication::translate("MainWindow", "Error"), text, QMessageBox::Ok);
}

void fatalFailure(const char *operation, const QString &message, const QString &driverError)
{
    QString why = QString::fromLatin1(operation) + QLatin1Char(' ') + message + QLatin1Char(' ') + driverError;
    // CR LF becomes a space, so "openDataBase", "A\r\nB" and an empty driver error give
    // "openDataBase A B" once trimmed.
    why.replace(QLatin1String("\r\n"), QLatin1String(" "));
    setStartEnding(why.trimmed());
    reportFailure(operation, message, driverError);
    FileLog::endProcess(QString::fromLatin1(operation));
}

void showStorageBox(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    auto *box = new QMessageBox(icon, title, text, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("storageBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

} // namespace StoreBoxes
