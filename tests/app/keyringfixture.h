#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "peerprocess.h"

// A private session bus and a gnome-keyring daemon of the test's own, both
// ended by PID, with this process pointed at them; and every message this
// process logs meanwhile (no secret may appear in one).
class KeyringFixture
{
public:
    // NoDaemon: the bus alone; a keyring daemon runs only if the bus starts one.
    enum Unlock { Unlocked, NeverUnlocked, NoDaemon };

    KeyringFixture() = default;
    ~KeyringFixture();
    KeyringFixture(const KeyringFixture &) = delete;
    KeyringFixture &operator=(const KeyringFixture &) = delete;

    // Starts the bus and the daemon and waits until it serves secrets: an
    // unlocked keyring, or one that was never unlocked (only the session
    // collection exists). `programs` must all be installed. The bus starts the
    // services of the folder path("services") when `activation` is set, none
    // otherwise. Returns what went wrong, empty on success.
    QString start(Unlock unlock, const QStringList &programs, bool activation = false);
    // Ends the daemon and the bus and restores the message handler.
    void stop();
    // Ends the keyring daemon alone (by its PID): the bus stays, the keyring is gone.
    void stopKeyring() { m_keyring.stop(); }

    // A file or folder in the fixture's own directory (home, data, config, run,
    // services are made by start()).
    QString path(const QString &name) const { return m_dir.path() + QLatin1Char('/') + name; }
    QString busAddress() const { return m_address; }
    // The environment of a process that uses the bus and the keyring.
    QStringList peerEnv() const { return m_peerEnv; }
    QByteArray keyringOutput() const { return m_keyring.output(); }
    // `dbus-send --print-reply` on the bus; false when it fails or hangs.
    bool call(const QStringList &args, QByteArray *out = nullptr) const;

    // Every message logged since start(), and the warnings among them; the
    // test clears them as it needs.
    static QStringList &messages();
    static QStringList &warnings();

private:
    QTemporaryDir m_dir;
    PeerProcess m_bus;
    PeerProcess m_keyring;
    QString m_address;
    QStringList m_peerEnv;
    bool m_recording = false;
};
