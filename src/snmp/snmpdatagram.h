#pragma once

#include <QByteArray>
#include <QHostAddress>

#include "snmp/snmpmessage.h"
#include "snmp/trapdesc.h"

// What the reader thread hands to the client: the peer of a datagram and the
// datagram decoded.

// `address`, or the plain IPv4 address an IPv4-mapped IPv6 one stands for.
QHostAddress plainAddress(const QHostAddress &address);

// A datagram's peer as the socket gives it, without a QHostAddress (which costs
// an allocation): IPv4, or IPv6 when it is no IPv4-mapped address. Compared by
// value; made into a QHostAddress only where one is needed.
struct SnmpPeer
{
    enum Family : quint8 { None, V4, V6 };
    Family family = None;
    quint16 port = 0;
    quint32 v4 = 0;           // host order
    quint8 v6[16] = {};

    static SnmpPeer fromSocket(const void *sockaddrStorage);
    // The address (plain IPv4 for an IPv4-mapped one) and `port`.
    static SnmpPeer fromAddress(const QHostAddress &address, quint16 port);
    bool isNull() const { return family == None; }
    QHostAddress address() const;
    bool operator==(const SnmpPeer &o) const;
    bool operator!=(const SnmpPeer &o) const { return !(*this == o); }
};

// One datagram as the reader thread decoded it: a trap or an answer.
struct SnmpReceived
{
    enum Kind : quint8 { Trap, Answer };
    Kind kind = Trap;
    SnmpPeer sender;                 // an answer's sender (a trap carries its own)
    TrapDesc trap;                   // Trap
    SnmpMessage::Response answer;    // Answer
    QByteArray dump;                 // Answer without a value: its bytes from the PDU to the value's tag
    QByteArray community;            // Answer: the community it carried
};
