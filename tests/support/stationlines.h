#pragma once

#include <QFile>
#include <QIODevice>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// A line the station writes that benchmarks read, by its name in
// tests/support/stationlines.txt (see there); a pattern that matches nothing
// (not valid) when the file or the name is missing.
inline QRegularExpression stationLine(const QString &name)
{
    QFile file(qEnvironmentVariable("DOZ_SOURCE_DIR") + QStringLiteral("/tests/support/stationlines.txt"));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            const qsizetype tab = line.indexOf(QLatin1Char('\t'));
            if (!line.startsWith(QLatin1Char('#')) && tab > 0 && line.left(tab) == name)
                return QRegularExpression(line.mid(tab + 1));
        }
    }
    return QRegularExpression(QStringLiteral("("));
}

// The messages written, on any thread, while one lives (they still reach the
// handler before it).
class MessageCapture
{
public:
    MessageCapture()
    {
        QMutexLocker lock(&guard());
        current() = this;
        m_before = qInstallMessageHandler(&MessageCapture::handler);
    }
    ~MessageCapture()
    {
        QMutexLocker lock(&guard());
        qInstallMessageHandler(m_before);
        current() = nullptr;
    }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    // Those that `pattern` finds.
    QList<QRegularExpressionMatch> matches(const QRegularExpression &pattern) const
    {
        QMutexLocker lock(&guard());
        QList<QRegularExpressionMatch> found;
        for (const QString &message : m_messages) {
            const QRegularExpressionMatch m = pattern.match(message);
            if (m.hasMatch())
                found << m;
        }
        return found;
    }

private:
    static QMutex &guard()
    {
        static QMutex lock;
        return lock;
    }
    static MessageCapture *&current()
    {
        static MessageCapture *capture = nullptr;
        return capture;
    }
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        QtMessageHandler before = nullptr;
        {
            QMutexLocker lock(&guard());
            if (MessageCapture *capture = current()) {
                capture->m_messages << message;
                before = capture->m_before;
            }
        }
        if (before)
            before(type, context, message);
    }

    QtMessageHandler m_before = nullptr;
    QStringList m_messages;
};
