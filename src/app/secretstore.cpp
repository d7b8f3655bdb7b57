#include "app/secretstore.h"

#include <QDebug>
#include <QEventLoop>
#include <QHash>
#include <QTimer>

#include "app/sessionbus.h"

#ifdef DOZ_HAVE_KEYCHAIN
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <qt6keychain/keychain.h>
#endif

namespace {

enum class Keyring { Unknown, Available, Missing };

// Process-wide: the keyring service is the same for every store of the session.
Keyring &keyringState()
{
    static Keyring state = Keyring::Unknown;
    return state;
}

QHash<QString, QString> &sessionSecrets()
{
    static QHash<QString, QString> secrets;
    return secrets;
}

QString memoryKey(const QString &service, const QString &key)
{
    return service + QLatin1Char('\n') + key;
}

// Why no keyring is used in this session, once that is known.
QString &missingReason()
{
    static QString reason;
    return reason;
}

// Warns once per session about a keyring that cannot take a secret.
void warnOnce(const QString &text)
{
    static bool told = false;
    if (told)
        return;
    told = true;
    qWarning().noquote() << text;
}

// Switches the session to the in-memory store. Where no keyring is found at
// the first look the caller says where the secrets go (it alone knows); a
// keyring that stops answering later in the session is told here.
void fallBackToMemory(const QString &reason)
{
    if (keyringState() == Keyring::Missing)
        return;
    if (keyringState() == Keyring::Available)
        warnOnce(QStringLiteral("SecretStore: the system keyring stopped answering (%1); it is not used for the "
                                "rest of this session")
                     .arg(reason));
    keyringState() = Keyring::Missing;
    missingReason() = reason;
}

#ifdef DOZ_HAVE_KEYCHAIN
struct JobResult
{
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    QString errorString;
    QString text;
};

// Runs one keyring job and waits for it, at most `timeoutMs`. A job that outlives
// the wait deletes itself when it ends.
JobResult runJob(QKeychain::Job *job, int timeoutMs)
{
    JobResult result;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&result, &loop](QKeychain::Job *j) {
        result.finished = true;
        result.error = j->error();
        result.errorString = j->errorString();
        if (auto *readJob = qobject_cast<QKeychain::ReadPasswordJob *>(j))
            result.text = readJob->textData();
        loop.quit();
    });
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->start();
    timer.start(timeoutMs);
    if (!result.finished)
        loop.exec();
    if (!result.finished)
        result.errorString = QStringLiteral("no answer within %1 ms").arg(timeoutMs);
    return result;
}

// Whether writing would make the Secret Service ask the operator something: it
// has no default collection (it would ask for a new keyring's password) or that
// collection is locked (it would ask to unlock it). A service that is not the
// Secret Service, or none at all, is left to the keychain job.
bool writeWouldPrompt(int timeoutMs)
{
    const QString service = QStringLiteral("org.freedesktop.secrets");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service).value())
        return false;
    QDBusMessage alias = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/secrets"),
                                                        QStringLiteral("org.freedesktop.Secret.Service"),
                                                        QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    const QDBusMessage reply = bus.call(alias, QDBus::Block, timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return true;
    const QString path = reply.arguments().constFirst().value<QDBusObjectPath>().path();
    if (path.isEmpty() || path == QLatin1String("/"))
        return true;
    QDBusMessage locked = QDBusMessage::createMethodCall(service, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("Get"));
    locked << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage answer = bus.call(locked, QDBus::Block, timeoutMs);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty())
        return true;
    return answer.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

// Whether a keyring runs in this session already. Nothing is started to find
// out: without a session bus address libdbus would launch a bus of its own,
// and a call to a keyring service that is only activatable would start its
// daemon; both would outlive the station.
bool keyringRuns(QString *why)
{
    if (!SessionBus::offered()) {
        *why = QStringLiteral("no session bus");
        return false;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) {
        *why = QStringLiteral("the session bus cannot be reached");
        return false;
    }
    for (const char *service : {"org.freedesktop.secrets", "org.kde.kwalletd6", "org.kde.kwalletd5"})
        if (bus.interface()->isServiceRegistered(QString::fromLatin1(service)).value())
            return true;
    *why = QStringLiteral("no keyring service runs");
    return false;
}

bool keyringMissing(const JobResult &r)
{
    return !r.finished
        || (r.error != QKeychain::NoError && r.error != QKeychain::EntryNotFound);
}
#endif

} // namespace

SecretStore::SecretStore(const QString &service, QObject *parent)
    : QObject(parent), m_service(service)
{
}

bool SecretStore::keyringAvailable() const
{
#ifdef DOZ_HAVE_KEYCHAIN
    QString why;
    if (keyringState() == Keyring::Unknown && !keyringRuns(&why))
        fallBackToMemory(why);
    if (keyringState() == Keyring::Unknown) {
        auto *job = new QKeychain::ReadPasswordJob(m_service);
        job->setKey(QStringLiteral("keyring-probe"));
        const JobResult r = runJob(job, m_timeoutMs);
        if (keyringMissing(r))
            fallBackToMemory(r.errorString);
        else
            keyringState() = Keyring::Available;
    }
    return keyringState() == Keyring::Available;
#else
    fallBackToMemory(QStringLiteral("built without keyring support"));
    return false;
#endif
}

bool SecretStore::keepsLasting() const
{
    if (!keyringAvailable()) {
        m_notLastingReason = missingReason();
        return false;
    }
#ifdef DOZ_HAVE_KEYCHAIN
    if (writeWouldPrompt(m_timeoutMs)) {
        m_notLastingReason = QStringLiteral("the keyring has no unlocked default collection");
        return false;
    }
#endif
    m_notLastingReason.clear();
    return true;
}

bool SecretStore::keyringHolds(const QString &key, const QString &value)
{
#ifdef DOZ_HAVE_KEYCHAIN
    if (!keyringAvailable())
        return false;
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const JobResult r = runJob(job, m_timeoutMs);
    return r.finished && r.error == QKeychain::NoError && r.text == value;
#else
    Q_UNUSED(key)
    Q_UNUSED(value)
    return false;
#endif
}

bool SecretStore::write(const QString &key, const QString &value)
{
#ifdef DOZ_HAVE_KEYCHAIN
    if (keyringAvailable()) {
        if (writeWouldPrompt(m_timeoutMs)) {
            // Kept for this session, without asking anyone: reads find it here first.
            warnOnce(QStringLiteral("SecretStore: the keyring has no unlocked default collection; "
                                    "nothing is written to it"));
        } else {
            auto *job = new QKeychain::WritePasswordJob(m_service);
            job->setKey(key);
            job->setTextData(value);
            const JobResult r = runJob(job, m_timeoutMs);
            if (r.finished && r.error == QKeychain::NoError)
                return true;
            fallBackToMemory(r.errorString);
        }
    }
#else
    keyringAvailable();
#endif
    sessionSecrets().insert(memoryKey(m_service, key), value);
    return true;
}

QString SecretStore::read(const QString &key, bool *found)
{
    // A value this session keeps in memory comes first.
    const auto kept = sessionSecrets().constFind(memoryKey(m_service, key));
    const bool inMemory = kept != sessionSecrets().constEnd();
#ifdef DOZ_HAVE_KEYCHAIN
    if (!inMemory && keyringAvailable()) {
        auto *job = new QKeychain::ReadPasswordJob(m_service);
        job->setKey(key);
        const JobResult r = runJob(job, m_timeoutMs);
        if (!keyringMissing(r)) {
            if (found)
                *found = r.error == QKeychain::NoError;
            return r.error == QKeychain::NoError ? r.text : QString();
        }
        fallBackToMemory(r.errorString);
    }
#else
    keyringAvailable();
#endif
    if (found)
        *found = inMemory;
    return inMemory ? kept.value() : QString();
}

bool SecretStore::remove(const QString &key)
{
    sessionSecrets().remove(memoryKey(m_service, key));
#ifdef DOZ_HAVE_KEYCHAIN
    if (keyringAvailable()) {
        auto *job = new QKeychain::DeletePasswordJob(m_service);
        job->setKey(key);
        const JobResult r = runJob(job, m_timeoutMs);
        if (keyringMissing(r))
            fallBackToMemory(r.errorString);
    }
#else
    keyringAvailable();
#endif
    return true;
}
