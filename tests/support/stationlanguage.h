#pragma once

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include "app/stationtranslations.h"

// The station's language (0 English, 1 Ukrainian, 2 Russian) for as long as
// it lives, installed as the station does it; English and the C locale again
// after it.
class StationLanguage
{
public:
    explicit StationLanguage(int language) { StationTranslations::install(language, m_toolkit, m_program); }
    ~StationLanguage()
    {
        QCoreApplication::removeTranslator(&m_program);
        QCoreApplication::removeTranslator(&m_toolkit);
        QLocale::setDefault(QLocale::c());
    }
    StationLanguage(const StationLanguage &) = delete;
    StationLanguage &operator=(const StationLanguage &) = delete;

private:
    QTranslator m_toolkit;
    QTranslator m_program;
};
