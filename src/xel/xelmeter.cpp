/*
 * Parses the whitespace-separated answers of the meter behind a XEL-08 and builds its commands and
 * shown texts. readInt is the single number reader: readings and result both split an answer into
 * tokens and read flags and counts through it, so a missing token reads like a malformed one.
 * number, noValue and badValue make every shown text; longestNumbers and statusTexts list the
 * widest of them ahead of time, so they must change together with the texts they copy.
 */
#include "xel/xelmeter.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QTextStream>

#include <climits>

namespace XelMeter {

namespace {

// Multiplier of each reading by its position: the count at pair i is shown as count * scales[i],
// e.g. 12345 at pair 0 gives 12.345.
const double scales[8] = {0.001, 0.001, 0.01, 0.01, 0.01, 0.001, 0.01, 0.01};

QStringList tokens(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

} // namespace

bool readInt(const QString &token, int *value)
{
    *value = 0;
    // QTextStream takes a non-const QString pointer, so it reads a copy of the token.
    QString copy = token;
    QTextStream stream(&copy);
    int read = 0;
    stream >> read;
    // The whole token, or it is no number: "12x45" is not 12.
    if (stream.status() != QTextStream::Ok || !stream.atEnd())
        return false;
    *value = read;
    return true;
}

QString noValue()
{
    return QStringLiteral("-");
}

QString badValue()
{
    return QCoreApplication::translate("XelForm", "invalid");
}

QString number(double value)
{
    // The decimal sign of the station's language, as every other number shown.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 6);
}

QStringList longestNumbers()
{
    QStringList texts;
    for (double scale : {0.001, 0.01})
        for (double count : {double(INT_MIN), double(INT_MAX), -888888888.0, -999999999.0})
            texts << number(count * scale);
    texts << number((double(INT_MIN) - double(INT_MAX)) * 0.001) << noValue() << badValue();
    return texts;
}

QList<Pair> readings(const QString &answer)
{
    const QStringList t = tokens(answer);
    QList<Pair> list;
    for (int i = 0; i < 8; ++i) {
        Pair p;
        int flag = 0, count = 0;
        // Pair i takes tokens 2i (flag) and 2i+1 (count): for "1 12345 0 7" pair 0 is present and
        // valid at 12.345 and pair 1 is absent, while an empty answer makes all eight present and
        // not valid.
        const bool flagRead = readInt(t.value(2 * i), &flag);
        p.present = !flagRead || flag != 0;
        p.valid = flagRead && readInt(t.value(2 * i + 1), &count);
        p.value = count * scales[i];
        list << p;
    }
    return list;
}

Result result(const QString &answer)
{
    const QStringList t = tokens(answer);
    Result r;
    // Tokens 1 to 3 are skipped; 4 is the status, 5 and 6 the P flag and counter, 7 and 8 the Q
    // ones.
    r.date = QDate::fromString(t.value(0), QStringLiteral("d.M.yyyy"));
    r.statusValid = readInt(t.value(4), &r.status);
    // A flag that is no number leaves its counter unknown: present, not valid.
    const bool pRead = readInt(t.value(5), &r.pPresent);
    r.pValid = pRead && readInt(t.value(6), &r.pCounter);
    if (!pRead)
        r.pPresent = 1;
    const bool qRead = readInt(t.value(7), &r.qPresent);
    r.qValid = qRead && readInt(t.value(8), &r.qCounter);
    if (!qRead)
        r.qPresent = 1;
    return r;
}

QString command(const QDate &date, int kind)
{
    return QLocale::system().toString(date, QLocale::ShortFormat) + QLatin1Char(' ') + QString::number(kind)
        + QStringLiteral(" 0 0");
}

QString statusText(int status, int pollCount, bool *ends)
{
    const auto formText = [](const char *t) { return QCoreApplication::translate("XelForm", t); };
    *ends = true;
    switch (status) {
    case Waiting:
        *ends = pollCount > 12;
        return *ends ? formText(QT_TRANSLATE_NOOP("XelForm", "No answer XEL ")) : QString();
    case Data:
        return QString();
    case NoData:
        return formText(QT_TRANSLATE_NOOP("XelForm", "There is no data"));
    case NotSupported:
        return formText(QT_TRANSLATE_NOOP("XelForm", "Commands not supported"));
    case MeterSilent:
        return formText(QT_TRANSLATE_NOOP("XelForm", "No response from the electric meter"));
    case Failed:
        return formText(QT_TRANSLATE_NOOP("XelForm", "Error")) + QString::number(status - Failed);
    // Any other status ends the run with no text.
    default:
        return QString();
    }
}

QStringList statusTexts()
{
    QStringList texts;
    bool ends = false;
    // A poll count past 12 gives the final text of a status that stays waiting.
    texts << statusText(Waiting, 13, &ends);
    for (int status : {NoData, NotSupported, MeterSilent, Failed})
        texts << statusText(status, 0, &ends);
    texts << badValue();
    return texts;
}

} // namespace XelMeter
