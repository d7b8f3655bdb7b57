#pragma once

#include <QByteArray>
#include <QString>

// An encoded object identifier: the BER content bytes (without tag and length),
// at most 52 of them, and their count.
class SnmpOid
{
public:
    static constexpr int MaxLength = 52;

    SnmpOid() = default;
    // Encodes a dotted text such as ".1.3.6.1.4.1.32473.100.4.0". A text that
    // begins with ".1.3" gets the combined first byte 0x2B; every other arc is
    // stored in base 128 on its own (an arc that is no number counts as 0). A
    // negative arc, an arc above 4294967295 or an encoding longer than 52 bytes is
    // refused: the identifier stays empty and isValid() is false.
    explicit SnmpOid(const QString &dotted);

    // Takes already encoded content bytes (a received identifier); false, and the
    // identifier left empty, when there are more than 52.
    bool setBytes(const char *bytes, int length);

    int length() const { return m_length; }
    const unsigned char *data() const { return m_data; }
    QByteArray toByteArray() const;
    bool isValid() const { return m_valid; }
    // The dotted text of the encoding (".1.3..." for a leading 0x2B); for diagnostics.
    QString toDotted() const;

    bool operator==(const SnmpOid &other) const;
    bool operator!=(const SnmpOid &other) const { return !(*this == other); }

private:
    unsigned char m_data[MaxLength] = {};
    int m_length = 0;
    bool m_valid = true;
};
