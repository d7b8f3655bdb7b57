// Feeds arbitrary dotted texts to the identifier encoder and the GetRequest builder.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdlib>

#include "snmp/snmpmessage.h"
#include "snmp/snmpoid.h"

// Refused identifiers are reported; keep the run quiet.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const SnmpOid oid(text);
    if (oid.length() < 0 || oid.length() > SnmpOid::MaxLength || (!oid.isValid() && oid.length() != 0))
        std::abort();
    const QByteArray request = SnmpMessage::buildGetRequest(QByteArrayLiteral("public"), 1, oid);
    if (request.size() != oid.length() + 35)
        std::abort();
    return 0;
}
