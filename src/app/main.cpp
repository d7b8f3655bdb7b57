#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTranslator>

#include "app/heaplimits.h"
#include "store/filelog.h"
#include "app/mainwindow.h"
#include "app/sessionbus.h"
#include "app/settingsstore.h"
#include "app/stationtranslations.h"

int main(int argc, char *argv[])
{
    // Without TZ the C library reads the zone file again (a stat at least) for
    // every local time the station makes, several per event; naming the system's
    // zone file keeps it read once.
    if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
    HeapLimits::apply();
    // Without a session bus the first use of one (the tray, accessibility)
    // would start a bus that outlives the station: none is started.
    const bool noSessionBus = SessionBus::holdBackAutolaunch();
    QApplication app(argc, argv);

    // The toolkit has taken its own options out of the list by now.
    FileLog::install(FileLog::parseArguments(QCoreApplication::arguments()),
                     QCoreApplication::applicationDirPath());
    if (noSessionBus)
        qDebug() << "main" << "no session bus in this session; none is started";

    qDebug() << "main" << "XEL Dozidez starting in" << QDir::currentPath();

    QSettings settings(SettingsStore::organisation(), SettingsStore::application());
    settings.beginGroup(QStringLiteral("MainWindow"));
    const int language = settings.value(QStringLiteral("language"), 0).toInt();
    settings.endGroup();

    QTranslator qtTranslator;
    QTranslator appTranslator;
    StationTranslations::install(language, qtTranslator, appTranslator);

    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        QMessageBox::critical(nullptr, QObject::tr("Systray"),
                              QObject::tr("I couldn't detect any system tray on this system."));
        return 1;
    }

    qDebug() << "main" << "language" << language;

    QFont font = QApplication::font();
    font.setPointSize(10);
    QApplication::setFont(font);
    QApplication::setQuitOnLastWindowClosed(false);

    MainWindow window;
    window.show();
    return app.exec();
}
