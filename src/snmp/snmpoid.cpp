#include "snmp/snmpoid.h"

#include <QDebug>
#include <QStringList>

#include <cstring>

namespace {

// Appends one arc in base 128, high group first; false when it does not fit.
bool appendArc(unsigned char *data, int *length, quint32 arc)
{
    // Five 7-bit groups cover any 32-bit arc, gathered lowest first: 32473 gives 0x59, 0x7D, 0x01,
    // written out as 0x81 0xFD 0x59.
    unsigned char groups[5];
    int count = 0;
    do {
        groups[count++] = static_cast<unsigned char>(arc & 0x7F);
        arc >>= 7;
    } while (arc != 0);
    // The check comes before any write, so a refused arc leaves the buffer as it was.
    if (*length + count > SnmpOid::MaxLength)
        return false;
    while (count > 0) {
        --count;
        data[(*length)++] = static_cast<unsigned char>(groups[count] | (count > 0 ? 0x80 : 0x00));
    }
    return true;
}

} // namespace

SnmpOid::SnmpOid(const QString &dotted)
{
    QString text = dotted;
    // The added dot makes the split end in an empty element, which the loop skips by stopping one
    // short.
    text.append(QLatin1Char('.'));
    if (text.startsWith(QLatin1String(".1.3."))) {
        m_data[m_length++] = 0x2B;
        text.remove(0, 5);
    }
    // The remaining text is "arc.arc.(...)." ; an empty or non-numeric arc counts as 0.
    const QStringList arcs = text.split(QLatin1Char('.'));
    for (int i = 0; i + 1 < arcs.size(); ++i) {
        bool negative = false;
        bool ok = false;
        const QString &arcText = arcs.at(i);
        const qint64 number = arcText.toLongLong(&ok);
        if (ok && number < 0)
            negative = true;
        const bool tooBig = ok && number > qint64(0xFFFFFFFFu);
        if (negative || tooBig || !appendArc(m_data, &m_length, ok ? quint32(number) : 0u)) {
            qCritical() << "SnmpOid" << "identifier cannot be encoded:" << dotted;
            // A failure discards the arcs already written, so a refused identifier is empty.
            std::memset(m_data, 0, sizeof m_data);
            m_length = 0;
            m_valid = false;
            return;
        }
    }
}

bool SnmpOid::setBytes(const char *bytes, int length)
{
    // Cleared first so that a refused length leaves the identifier empty; a length of 0 copies
    // nothing.
    std::memset(m_data, 0, sizeof m_data);
    m_length = 0;
    if (length < 0 || length > MaxLength) {
        m_valid = false;
        return false;
    }
    if (length > 0)
        std::memcpy(m_data, bytes, size_t(length));
    m_length = length;
    m_valid = true;
    return true;
}

QByteArray SnmpOid::toByteArray() const
{
    return QByteArray(reinterpret_cast<const char *>(m_data), m_length);
}

QString SnmpOid::toDotted() const
{
    QString out;
    int i = 0;
    if (m_length > 0 && m_data[0] == 0x2B) {
        out = QStringLiteral(".1.3");
        i = 1;
    }
    quint64 arc = 0;
    for (; i < m_length; ++i) {
        arc = (arc << 7) | (m_data[i] & 0x7F);
        // A byte without the high bit ends an arc; the bytes of an unfinished last arc are never
        // printed.
        if (!(m_data[i] & 0x80)) {
            out += QLatin1Char('.') + QString::number(arc);
            arc = 0;
        }
    }
    return out;
}

bool SnmpOid::operator==(const SnmpOid &other) const
{
    // Validity is compared too, so an empty identifier and a refused one differ.
    return m_length == other.m_length && m_valid == other.m_valid
        && std::memcmp(m_data, other.m_data, size_t(m_length)) == 0;
}
