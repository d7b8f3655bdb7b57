#include "app/startrefusal.h"

#include <QDebug>
#include <QMessageBox>
#include <QObject>
#include <QString>

#include "forms/messageboxes.h"

namespace StartRefusal {

void noSystemTray()
{
    const QString why = QStringLiteral("main no system tray: the station does not start without one");
    setStartEnding(why);
    // Said before the box shows, which waits for the operator: a station
    // killed at the box (or by a power cut) has said why it did not start.
    qCritical().noquote() << why;
    QMessageBox::critical(nullptr, QObject::tr("Systray"),
                          QObject::tr("I couldn't detect any system tray on this system."));
}

} // namespace StartRefusal
