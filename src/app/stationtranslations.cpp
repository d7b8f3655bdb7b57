#include "app/stationtranslations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTranslator>

namespace StationTranslations {

QLocale locale(int language)
{
    const QLocale::Language wanted = language == 1   ? QLocale::Ukrainian
                                     : language == 2 ? QLocale::Russian
                                                     : QLocale::English;
    const QLocale system = QLocale::system();
    const QLocale::Language spoken = system.language() == QLocale::C ? QLocale::English : system.language();
    return spoken == wanted ? system : QLocale(wanted);
}

void install(int language, QTranslator &toolkit, QTranslator &program)
{
    QLocale::setDefault(locale(language));
    if (language != 1 && language != 2)
        return;
    const QString suffix = language == 1 ? QStringLiteral("uk") : QStringLiteral("ru");
    // The toolkit's qt_xx.qm only names its parts (qtbase_xx, qtmultimedia_xx);
    // they are looked for in the folder given here, which is where the build
    // embeds them, not in the working directory.
    const QString folder = QStringLiteral(":/resource");
    if (!toolkit.load(QStringLiteral("://resource/qt_") + suffix, folder))
        qWarning() << "main" << "the toolkit's catalog for" << suffix << "did not load";
    if (!program.load(QStringLiteral("://resource/qrvSentravox_") + suffix + QStringLiteral(".qm"), folder))
        qWarning() << "main" << "the program's catalog for" << suffix << "did not load";
    QCoreApplication::installTranslator(&toolkit);
    QCoreApplication::installTranslator(&program);
}

} // namespace StationTranslations
