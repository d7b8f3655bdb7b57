#pragma once

#include <QByteArray>
#include <QString>

// An encoded object identifier: at most 52 content bytes and a length.
class SnmpOid
{
public:
    static constexpr int MaxLength = 52;

    SnmpOid() = default;
    explicit SnmpOid(const QString &dotted);

    int length() const { return m_length; }
    const unsigned char *data() const { return m_data; }

private:
    unsigned char m_data[MaxLength] = {};
    int m_length = 0;
};
