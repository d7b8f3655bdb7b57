#pragma once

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
void install(int language, QTranslator &toolkit, QTranslator &program);

} // namespace StationTranslations
