/*
 * Converts texts between Qt strings and device bytes through one shared codec, with Latin-1 as the
 * path when that codec is absent.
 */
#include "xel/devicetext.h"

#include <QTextCodec>

namespace DeviceText {

namespace {

QTextCodec *codec()
{
    // Looked up once; a null result stays null, so each function takes its Latin-1 branch.
    static QTextCodec *const c = QTextCodec::codecForName("Windows-1251");
    return c;
}

} // namespace

QByteArray toDevice(const QString &text)
{
    QTextCodec *c = codec();
    return c ? c->fromUnicode(text) : text.toLatin1();
}

QString fromDevice(const QByteArray &bytes)
{
    return fromDevice(bytes.constData(), int(bytes.size()));
}

QString fromDevice(const char *bytes, int size)
{
    QTextCodec *c = codec();
    return c ? c->toUnicode(bytes, size) : QString::fromLatin1(bytes, size);
}

bool canEncode(const QString &text)
{
    QTextCodec *c = codec();
    if (c)
        return c->canEncode(text);
    for (const QChar ch : text) {
        if (ch.unicode() > 0xff)
            return false;
    }
    return true;
}

} // namespace DeviceText
