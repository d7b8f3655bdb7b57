#include "history/storeboxes.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QtDebug>

#include "forms/messageboxes.h"
#include "store/filelog.h"

namespace StoreBoxes {

void reportFailure(const char *operation, const QString &message, const QString &driverError)
{
    const QString text = driverError.isEmpty() ? message : message + QStringLiteral("\r\n") + driverError;
    qCritical() << operation << QStringLiteral("\"%1\"").arg(text);
    QMessageBox::critical(nullptr, QCoreApplication::translate("MainWindow", "Error"), text, QMessageBox::Ok);
}

void fatalFailure(const char *operation, const QString &message, const QString &driverError)
{
    QString why = QString::fromLatin1(operation) + QLatin1Char(' ') + message + QLatin1Char(' ') + driverError;
    why.replace(QLatin1String("\r\n"), QLatin1String(" "));
    setStartEnding(why.trimmed());
    reportFailure(operation, message, driverError);
    FileLog::endProcess(QString::fromLatin1(operation));
}

void showStorageBox(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    // The boxes shown, the newest last. A new one would open centred, just over
    // the one before, and hide it (a copy refused, then the file put aside a
    // moment later): it stands lower and to the right of the newest one still
    // open, whose title and first line stay in view.
    static QList<QPointer<QMessageBox>> openBoxes;
    openBoxes.removeAll(nullptr);
    QPointer<QMessageBox> below;
    for (const QPointer<QMessageBox> &b : std::as_const(openBoxes))
        if (b->isVisible())
            below = b;
    auto *box = new QMessageBox(icon, title, text, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("storageBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    openBoxes << box;
    if (below) {
        const int titleBar = qMax(below->geometry().top() - below->frameGeometry().top(),
                                  box->style()->pixelMetric(QStyle::PM_TitleBarHeight));
        const int step = titleBar + 2 * box->fontMetrics().height();
        box->move(below->pos() + QPoint(step, step));
    }
    box->show();
    if (below) {
        // Within the screen, where the one below leaves too little room.
        if (const QScreen *screen = below->screen()) {
            const QRect room = screen->availableGeometry();
            const QRect frame = box->frameGeometry();
            box->move(qBound(room.left(), frame.left(), qMax(room.left(), room.right() - frame.width() + 1)),
                      qBound(room.top(), frame.top(), qMax(room.top(), room.bottom() - frame.height() + 1)));
        }
    }
}

} // namespace StoreBoxes
