#pragma once

#include <QObject>
#include <QString>

// Keeps the station's secrets (the e-mail password "smtp_password", the SNMP
// communities "readCommunity" and "writeCommunity") in the system keyring under
// one service name. Where no keyring service runs, the values are kept in memory
// for the running session only; keepsLasting() tells the caller, which keeps
// them elsewhere and says where (notLastingReason() says why). A keyring that
// stops answering during the session is warned about once. Secrets are never
// logged.
//
// The keyring works asynchronously; every call here waits for its answer in a
// local event loop, at most timeoutMs(), so timers and sockets are served meanwhile.
class SecretStore : public QObject
{
    Q_OBJECT
public:
    explicit SecretStore(const QString &service = defaultService(), QObject *parent = nullptr);

    static QString defaultService() { return QStringLiteral("XEL Dozidez"); }

    // Stores `value` under `key`; false when it could be kept nowhere.
    bool write(const QString &key, const QString &value);
    // The value stored under `key`; empty with *found = false when there is none.
    QString read(const QString &key, bool *found = nullptr);
    // Removes `key`; true also when there was nothing to remove.
    bool remove(const QString &key);
    // True while the system keyring answers; false once the session fell back to memory.
    // A keyring is only used where one runs already: none is started.
    bool keyringAvailable() const;
    // True when a value written now outlives the session: a keyring runs and
    // takes it without asking anyone (it has an unlocked default collection).
    bool keepsLasting() const;
    // Why the last keepsLasting() was false ("no session bus", "no keyring
    // service runs", ...); empty after a true one.
    QString notLastingReason() const { return m_notLastingReason; }
    // Whether the keyring itself (not this session's memory) holds `value` under `key`.
    bool keyringHolds(const QString &key, const QString &value);

    QString service() const { return m_service; }
    int timeoutMs() const { return m_timeoutMs; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

private:
    QString m_service;
    int m_timeoutMs = 5000;
    mutable QString m_notLastingReason;
};
