#pragma once

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

// The program's own catalog of a language ("uk", "ru"; none for "", English),
// installed while this lives and removed when it goes, however the test ends.
class ProgramCatalog
{
public:
    explicit ProgramCatalog(const QString &language)
    {
        if (language.isEmpty())
            return;
        m_loaded = m_translator.load(QStringLiteral(":/resource/qrvSentravox_%1.qm").arg(language));
        QCoreApplication::installTranslator(&m_translator);
    }
    ~ProgramCatalog() { QCoreApplication::removeTranslator(&m_translator); }
    ProgramCatalog(const ProgramCatalog &) = delete;
    ProgramCatalog &operator=(const ProgramCatalog &) = delete;

    // False where a language was asked for and its catalog did not load.
    bool loaded(const QString &language) const { return language.isEmpty() || m_loaded; }

private:
    QTranslator m_translator;
    bool m_loaded = false;
};
