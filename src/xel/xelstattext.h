#pragma once

#include <QString>
#include <QStringList>

// The statistics page's coded answers: a template number and the values for its
// place markers, separated by ";".
namespace XelStatText {

constexpr int TemplateCount = 25;
// The longest text a field is given; a longer one is cut.
constexpr int MaxShown = 256;

// The 25 templates, translated (the form's context, 20 and 21 the general one).
QStringList translatedTemplates();
// Fields an answer of template k carries, the template number included.
int fieldCount(int k);
// The text to show for `answer`, or a null text when the answer does not fit.
QString format(const QStringList &templates, const QString &answer);
// Every template as it shows with each of its place markers filled by `value`
// (a count as long as a field makes room for), in template order. The
// controller chooses the template of each object, so every templated field
// may show any of these.
QStringList samples(const QStringList &templates, const QString &value);

} // namespace XelStatText
