#include "xel/xellinksave.h"

#include "xel/xelupload.h"

namespace {

QString settingOf(const QByteArray &frame)
{
    const QString name = XelUpload::linkFrameSetting(frame);
    // The station writes no other frame in a save; one it would is named by its bytes.
    return name.isEmpty() ? QString::fromLatin1(frame.toHex(' ')) : name;
}

} // namespace

QStringList XelLinkSave::settingsOf(const QList<QByteArray> &frames)
{
    QStringList names;
    for (const QByteArray &f : frames) {
        const QString name = settingOf(f);
        if (!names.contains(name))
            names << name;
    }
    return names;
}

void XelLinkSave::begin(const QList<QByteArray> &frames, qint64 streamStart, int owed)
{
    clear();
    if (frames.isEmpty())
        return;
    qint64 at = streamStart;
    for (const QByteArray &f : frames) {
        at += f.size();
        m_parts << Part{settingOf(f), at};
    }
    m_owed = qBound(0, owed, MaxOwed);
    m_pending = true;
}

void XelLinkSave::requestWritten()
{
    if (m_pending)
        m_requestAfter = true;
}

bool XelLinkSave::statusReceived()
{
    if (!m_pending)
        return false;
    ++m_statusSince;
    // The answers owed from before the save come first; a status frame that
    // comes before any request after the save answers none of it.
    if (!m_requestAfter || m_statusSince <= m_owed)
        return false;
    clear();
    return true;
}

XelLinkSave::Report XelLinkSave::linkGone(qint64 handedOver)
{
    Report r;
    if (!m_pending)
        return r;
    // A setting counts as sent only when each of its frames left the station
    // (a battery threshold takes two).
    for (const Part &p : std::as_const(m_parts)) {
        if (p.end > handedOver && !r.notSent.contains(p.setting))
            r.notSent << p.setting;
    }
    for (const Part &p : std::as_const(m_parts)) {
        if (!r.notSent.contains(p.setting) && !r.unconfirmed.contains(p.setting))
            r.unconfirmed << p.setting;
    }
    clear();
    return r;
}

void XelLinkSave::clear()
{
    m_parts.clear();
    m_pending = false;
    m_requestAfter = false;
    m_owed = 0;
    m_statusSince = 0;
}
