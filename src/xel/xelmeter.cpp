#include "xel/xelmeter.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QTextStream>

#include <climits>

namespace XelMeter {

namespace {

const double scales[8] = {0.001, 0.001, 0.01, 0.01, 0.01, 0.001, 0.01, 0.01};

QStringList tokens(const QString &text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

} // namespace

int readInt(const QString &token)
{
    QString copy = token;
    QTextStream stream(&copy);
    int value = 0;
    stream >> value;
    return stream.status() == QTextStream::Ok ? value : 0;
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
    texts << number((double(INT_MIN) - double(INT_MAX)) * 0.001);
    return texts;
}

QList<Pair> readings(const QString &answer)
{
    const QStringList t = tokens(answer);
    QList<Pair> list;
    for (int i = 0; i < 8; ++i) {
        Pair p;
        p.present = readInt(t.value(2 * i)) != 0;
        p.value = readInt(t.value(2 * i + 1)) * scales[i];
        list << p;
    }
    return list;
}

Result result(const QString &answer)
{
    const QStringList t = tokens(answer);
    Result r;
    r.date = QDate::fromString(t.value(0), QStringLiteral("d.M.yyyy"));
    r.status = readInt(t.value(4));
    r.pPresent = readInt(t.value(5));
    r.pCounter = readInt(t.value(6));
    r.qPresent = readInt(t.value(7));
    r.qCounter = readInt(t.value(8));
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
    default:
        return QString();
    }
}

QStringList statusTexts()
{
    QStringList texts;
    bool ends = false;
    texts << statusText(Waiting, 13, &ends);
    for (int status : {NoData, NotSupported, MeterSilent, Failed})
        texts << statusText(status, 0, &ends);
    return texts;
}

} // namespace XelMeter
