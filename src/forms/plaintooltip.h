#pragma once

#include <QString>

// A tooltip reads text that looks like markup as markup: `text` as a tooltip
// that shows it as written (a node's name, a log line, an operator's note).
QString plainToolTip(const QString &text);
