#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <functional>

// Sends `count` datagrams, the i-th `datagram(i)`, to 127.0.0.1:`port` from a
// socket of its own, as fast as the system takes them: a loopback datagram that
// finds the receiver's buffer full is dropped there, the send never waits.
// False when a send failed.
bool sendDatagrams(quint16 port, quint64 count, const std::function<QByteArray(quint64)> &datagram);

// Sends `datagram` `count` times, as sendDatagrams.
bool sendDatagrams(quint16 port, const QByteArray &datagram, quint64 count);
