#pragma once

#include <QLocale>

class QTranslator;

// The translators of the chosen language, loaded and installed the one way the
// station does it: main at start, and the tests that check what the operator
// reads.
namespace StationTranslations {

// For language 1 (Ukrainian) or 2 (Russian) loads the toolkit's catalog
// ("://resource/qt_uk", which pulls in the toolkit's parts embedded beside it)
// into `toolkit` and the program's catalog into `program`, then installs
// `toolkit` and after it `program`, so the program's texts are looked up first.
// Any other language loads and installs nothing. A catalog that does not load is
// reported in the log and installed all the same (it translates nothing).
// For every language it makes locale(language) the default locale, which every
// window made afterwards shows its dates in (month and weekday names, the order
// of day, month and year).
void install(int language, QTranslator &toolkit, QTranslator &program);

// The locale of language 0 (English), 1 (Ukrainian) or 2 (Russian; any other
// number counts as English): the system's own where it speaks that language
// (the C locale counts as English), so that its regional formats stay;
// otherwise the language's own.
QLocale locale(int language);

} // namespace StationTranslations
