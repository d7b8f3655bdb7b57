/*
 * Makes a throw-away certificate authority and a server certificate with openssl in a temporary
 * directory, then runs a Python SMTPS server script under python3 against them and reads back what
 * it stored and printed. start() must come first: it writes the certificates and fixes the port,
 * user and password that restart() and startServer() reuse. run() executes each openssl step
 * inside the temporary directory and puts any failure output into m_error. mails() splits the file
 * the script writes into one entry per mail, and output() collects the server's printed lines.
 */
#include "smtpspeer.h"

#include <QFile>
#include <QProcess>

SmtpsPeer::SmtpsPeer() = default;

SmtpsPeer::~SmtpsPeer()
{
    stop();
}

bool SmtpsPeer::run(const QString &program, const QStringList &args)
{
    QProcess p;
    // The openssl steps name their files relatively (ca.key, server.csr), so they must run inside
    // the temporary directory.
    p.setWorkingDirectory(m_dir.path());
    // Merged channels let the error message carry openssl's stderr as well as its stdout.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A 30 s timeout and a non-zero exit code both count as failure.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        m_error = program + QStringLiteral(": ") + QString::fromLocal8Bit(p.readAll());
        return false;
    }
    return true;
}

bool SmtpsPeer::start(const QString &user, const QString &password, quint16 port, const QStringList &options)
{
    const QString openssl = PeerProcess::findProgram(QStringLiteral("openssl"));
    if (openssl.isEmpty() || !QFile::exists(QStringLiteral("/usr/bin/python3"))) {
        m_error = QStringLiteral("openssl or /usr/bin/python3 missing");
        return false;
    }
    QFile ext(m_dir.filePath(QStringLiteral("server.ext")));
    if (!ext.open(QIODevice::WriteOnly))
        return false;
    // These extensions are applied only when the CA signs the server certificate below.
    ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
              "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
    ext.close();
    // Each request makes a new P-256 key, unencrypted, so the server can load it without a
    // passphrase.
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // Self-signed CA, valid for two days.
    if (!run(openssl, QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec
                          + QStringList{QStringLiteral("-keyout"), QStringLiteral("ca.key"), QStringLiteral("-out"),
                                        QStringLiteral("ca.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                                        QStringLiteral("-subj"), QStringLiteral("/CN=Station Test CA")}))
        return false;
    // The server's key and signing request, which the next step signs with the CA.
    if (!run(openssl, QStringList{QStringLiteral("req")} + ec
                          + QStringList{QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                                        QStringLiteral("server.csr"), QStringLiteral("-subj"),
                                        QStringLiteral("/CN=mail.test")}))
        return false;
    if (!run(openssl, QStringList{QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                                  QStringLiteral("server.csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                                  QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                                  QStringLiteral("-out"), QStringLiteral("server.pem"), QStringLiteral("-days"),
                                  QStringLiteral("2"), QStringLiteral("-extfile"), QStringLiteral("server.ext")}))
        return false;
    // A free port is chosen once here; restart() keeps it.
    m_port = port ? port : PeerProcess::freeTcpPort();
    m_user = user;
    m_password = password;
    return startServer(options);
}

bool SmtpsPeer::restart(const QStringList &options)
{
    stop();
    return startServer(options);
}

bool SmtpsPeer::startServer(const QStringList &options)
{
    const QString script = QString::fromLocal8Bit(qgetenv("DOZ_SOURCE_DIR")) + QStringLiteral("/tests/notify/smtpspeer.py");
    if (!m_server.start(QStringLiteral("/usr/bin/python3"),
                        QStringList{script, QStringLiteral("127.0.0.1"), QString::number(m_port), certFile(),
                                    keyFile(), m_user, m_password, m_dir.filePath(QStringLiteral("mails.txt"))}
                            + options)) {
        m_error = m_server.errorString();
        return false;
    }
    // If the ready line does not appear within 20 s, whatever the server printed becomes the
    // error.
    if (!m_server.waitForOutput("SMTPS listening", 20000)) {
        m_error = QString::fromLocal8Bit(m_server.output());
        return false;
    }
    return true;
}

void SmtpsPeer::stop()
{
    m_server.stop(6000);
}

QList<QSslCertificate> SmtpsPeer::caCertificates() const
{
    return QSslCertificate::fromPath(caFile());
}

QString SmtpsPeer::caFile() const
{
    return m_dir.filePath(QStringLiteral("ca.pem"));
}

QString SmtpsPeer::certFile() const
{
    return m_dir.filePath(QStringLiteral("server.pem"));
}

QString SmtpsPeer::keyFile() const
{
    return m_dir.filePath(QStringLiteral("server.key"));
}

QList<QByteArray> SmtpsPeer::mails() const
{
    QFile f(m_dir.filePath(QStringLiteral("mails.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QByteArray> out;
    // A header line starts a new entry and later lines join it; lines before the first header are
    // dropped. For a file ending in a newline, "=== authenticated=u\nbody\n=== end\n" gives the
    // single entry "=== authenticated=u\nbody\n\n", the last newline coming from the empty part
    // after the final split.
    for (const QByteArray &part : f.readAll().split('\n')) {
        if (part.startsWith("=== authenticated"))
            out.append(part + '\n');
        else if (part == "=== end")
            continue;
        else if (!out.isEmpty())
            out.last() += part + '\n';
    }
    return out;
}

QByteArray SmtpsPeer::output()
{
    // Waiting on a marker not expected in the output lets up to 50 ms pass for pending output
    // before it is read.
    m_server.waitForOutput("\x01never", 50);
    return m_server.output();
}

int SmtpsPeer::countOutput(const QByteArray &marker)
{
    return output().count(marker);
}
