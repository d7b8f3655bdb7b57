/*
 * Turns a status answer of the form "k;field;..." into display text. The table gives each template
 * index its translation context and the number of ';'-separated fields its answer must have, the
 * index included. translatedTemplates renders the texts in the current language. format picks the
 * text at index k and fills its place markers from the remaining fields. samples runs format over
 * every index with one filler value, to show what each template looks like.
 */
#include "xel/xelstattext.h"

#include <QCoreApplication>

namespace XelStatText {

namespace {

struct Template
{
    const char *context;
    const char *text;
    int fields;
};

// The field count includes the index itself: "%1 day, %2" takes 3, the index plus two values.
// Entry 18 is a bare "%1" with no translation mark.
const Template templates[TemplateCount] = {
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "Not supported"), 1},
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "Stopped"), 1},
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "Waiting for configuration ..."), 1},
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "Procceding ..."), 1},
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "Connecting..."), 1},
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "Service"), 1},
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "Communication error!"), 1},
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "Service error!"), 1},
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "unknown!"), 1},
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "Error: %1 (%2)"), 3},
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "In progress: rx %1, tx %2, drop %3"), 4},
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "In progress: OK - %1, Errors - %2"), 3},
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "In progress: OK - %1, Errors - %2, Losses - %3"), 4},
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "device is ready"), 1},
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "device is not ready"), 1},
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "not connected (%1.%2 V)"), 3},
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "connected (%1.%2 V)"), 3},
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "connected (%1.%2 V), charging"), 3},
    {"XelForm", "%1", 2},
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "%1 day, %2"), 3},
    {"QObject", QT_TRANSLATE_NOOP("QObject", "ON"), 1},
    {"QObject", QT_TRANSLATE_NOOP("QObject", "OFF"), 1},
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "Accidents - %1 Damages - %2"), 3},
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "Low - %1  Normal - %2  High - %3"), 4},
    {"XelForm", QT_TRANSLATE_NOOP("XelForm", "On - %1  Off - %2"), 3},
};

} // namespace

QStringList translatedTemplates()
{
    QStringList list;
    for (const Template &t : templates)
        list << QCoreApplication::translate(t.context, t.text);
    return list;
}

int fieldCount(int k)
{
    // An index outside the table gives -1, which no field count can equal.
    return k >= 0 && k < TemplateCount ? templates[k].fields : -1;
}

QString format(const QStringList &texts, const QString &answer)
{
    const QStringList fields = answer.split(QLatin1Char(';'));
    bool ok = false;
    // A first field that is not a number counts as index 0. An empty answer splits into one empty
    // field, so it gives template 0, "Not supported".
    int k = fields.first().toInt(&ok);
    if (!ok)
        k = 0;
    // Returns a null string when the index is outside the table, when texts is shorter than the
    // table, or when the field count does not match. For example, "10;5;3" is rejected because
    // template 10 needs 4 fields.
    if (k < 0 || k >= TemplateCount || k >= texts.size() || fields.size() != fieldCount(k))
        return QString();
    // All fields in one pass: a field that holds a place marker stays as it is.
    const QString &t = texts.at(k);
    QString text;
    // "9;E;7" fills "Error: %1 (%2)" as "Error: E (7)".
    switch (fields.size()) {
    case 1: text = t; break;
    case 2: text = t.arg(fields.at(1)); break;
    case 3: text = t.arg(fields.at(1), fields.at(2)); break;
    default: text = t.arg(fields.at(1), fields.at(2), fields.at(3)); break;
    }
    // Longer results are cut to MaxShown characters.
    if (text.size() > MaxShown)
        text.truncate(MaxShown);
    return text;
}

QStringList samples(const QStringList &texts, const QString &value)
{
    QStringList shown;
    for (int k = 0; k < TemplateCount; ++k) {
        QString answer = QString::number(k);
        // Every field gets the same value: with "5", index 15 becomes "15;5;5", which gives "not
        // connected (5.5 V)".
        for (int field = 1; field < fieldCount(k); ++field)
            answer += QLatin1Char(';') + value;
        const QString text = format(texts, answer);
        // Null results are dropped, for example the indices past the end of a shorter texts list.
        if (!text.isNull())
            shown << text;
    }
    return shown;
}

} // namespace XelStatText
