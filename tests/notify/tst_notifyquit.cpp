// The station's quit with alarm texts, calls and mails still waiting, with a
// pty modem and a TLS SMTP server: the quit's question names the alarms (in
// English, Ukrainian and Russian); a quit without a question (a signal, the end
// of the session) gives them a few seconds to go out, hangs up a call the
// station made and names every alarm whose text, call or mail did not go, in
// the live log and in the log file; so does the quit after OK, and a process
// that ends while the quit waits (the display went away) still ends the quit.
// The quit's lines word texts, calls and mails as every other line about them
// does, so that one search of the log finds them all.
#include <QIODevice>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QDir>
#include <QFile>
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTranslator>

#include <memory>

#include "app/eventloopwatch.h"
#include "app/mainwindow.h"
#include "app/stationexit.h"
#include "app/stationtranslations.h"
#include "core/gatewaydesc.h"
#include "modaldriver.h"
#include "notify/gsmmodem.h"
#include "notify/maildispatcher.h"
#include "notify/notification.h"
#include "notify/notificationcenter.h"
#include "scriptedmodem.h"
#include "smtpspeer.h"
#include "snmp/basedevice.h"
#include "stationtesthelpers.h"
#include "store/filelog.h"

namespace {

const QString kUser = QStringLiteral("station@example.test");
const QString kPassword = QStringLiteral("s3cret");

} // namespace

class TestNotifyQuit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void questionNamesWhatWaits_data();
    void questionNamesWhatWaits();
    void quitWithoutQuestion_data();
    void quitWithoutQuestion();
    void quitLinesWordLikeTheOthers_data();
    void quitLinesWordLikeTheOthers();
    void dialogCallsACallAsTheLogDoes_data();
    void dialogCallsACallAsTheLogDoes();

private:
    // The station on a modem and a mail server of its own; `smtpOption` as
    // SmtpsPeer takes it; the window in `language` (0, 1, 2).
    void startStation(int language, const QString &smtpOption, int graceMs);
    GatewayDesc *raiseAlarm(const QString &name);
    QStringList logTexts() const;
    // The log file's lines written so far (the warnings switch is on).
    QString logFile() const;
    GsmModem *gsm() const { return m_window->alarmCentre()->notificationCenter()->modem(); }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_logDir;
    QString m_oldCwd;
    std::unique_ptr<SmtpsPeer> m_smtp;
    std::unique_ptr<ScriptedModem> m_modem;
    MainWindow *m_window = nullptr;
    QTranslator m_toolkit;
    QTranslator m_program;
    QtMessageHandler m_testHandler = nullptr;
};

void TestNotifyQuit::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(enterStationDir(*m_dir, &m_oldCwd));
    // A message of about eight seconds: a call plays through any quit's wait.
    QFile voice(m_dir->filePath(QStringLiteral("tel_out.wav")));
    QVERIFY(voice.open(QIODevice::WriteOnly));
    voice.write(QByteArray(GsmModem::AudioChunk * 400, 'v'));
    voice.close();
    // The log file as the station writes it with "-W".
    m_logDir = std::make_unique<QTemporaryDir>();
    m_testHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(m_testHandler);
    FileLog::Switches warnings;
    warnings.warning = warnings.critical = true;
    QVERIFY(FileLog::install(warnings, m_logDir->path()));
}

void TestNotifyQuit::cleanup()
{
    deleteStation(m_window);
    m_window = nullptr;
    qInstallMessageHandler(m_testHandler);
    FileLog::install(FileLog::Switches(), QString());
    QCoreApplication::removeTranslator(&m_program);
    QCoreApplication::removeTranslator(&m_toolkit);
    QLocale::setDefault(QLocale::c());
    QDir::setCurrent(m_oldCwd);
    m_modem.reset();
    m_smtp.reset();
    m_dir.reset();
    m_logDir.reset();
}

void TestNotifyQuit::startStation(int language, const QString &smtpOption, int graceMs)
{
    StationTranslations::install(language, m_toolkit, m_program);
    m_smtp = std::make_unique<SmtpsPeer>();
    QVERIFY2(m_smtp->start(kUser, kPassword, 0, smtpOption.isEmpty() ? QStringList() : QStringList{smtpOption}),
             qPrintable(m_smtp->error()));
    m_modem = std::make_unique<ScriptedModem>();
    QVERIFY2(m_modem->start(), qPrintable(m_modem->error()));
    m_window = new MainWindow(nullptr, freeStationPorts());
    NotificationSettings &s = m_window->alarmCentre()->notificationSettings();
    s.phone1 = QStringLiteral("+1001");
    s.phoneMask1 = NotificationSettings::NotifySms | NotificationSettings::NotifyCall;
    s.lostMask = NotificationSettings::NotifySms | NotificationSettings::NotifyEmail;
    s.smtpServer = QStringLiteral("127.0.0.1");
    s.smtpPort = QString::number(m_smtp->port());
    s.smtpUser = kUser;
    s.smtpPassword = kPassword;
    s.smtpRecipient = QStringLiteral("operator@example.test");
    NotificationCenter *center = m_window->alarmCentre()->notificationCenter();
    center->setExtraCaCertificates(m_smtp->caCertificates());
    center->setQuitGraceMs(graceMs);
    m_window->sltEnableMail(true);
    s.savedModem->atPortName = m_modem->stationPort(ScriptedModem::At);
    s.savedModem->pcuiPortName = m_modem->stationPort(ScriptedModem::Status);
    s.savedModem->audioPortName = m_modem->stationPort(ScriptedModem::Audio);
    s.connectRequested = true;
    m_window->changeSettMod();
    QVERIFY(m_window->alarmCentre()->modemReady());
    QTRY_VERIFY(!gsm()->isBusy()); // "ATE0"
    m_modem->clear();
}

GatewayDesc *TestNotifyQuit::raiseAlarm(const QString &name)
{
    GatewayDesc *node = addStationGateway(m_window, name);
    loseConnection(node->form);
    return node;
}

QStringList TestNotifyQuit::logTexts() const
{
    QStringList out;
    const LogListModel &log = m_window->storeController()->logModel();
    for (int i = 0; i < log.rowCount(); ++i)
        out.append(log.index(i).data(LogListModel::TextRole).toString());
    return out;
}

QString TestNotifyQuit::logFile() const
{
    QString text;
    const QStringList files = QDir(m_logDir->path()).entryList({QStringLiteral("log*.txt")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile f(m_logDir->filePath(name));
        if (f.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(f.readAll());
    }
    return text;
}

void TestNotifyQuit::questionNamesWhatWaits_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("alarms");       // "north", "south", or g0, g1 ... when more
    QTest::addColumn<QString>("names");    // as the question shows them
    QTest::addColumn<QString>("note");     // the question's note, before the names
    QTest::addColumn<QString>("question"); // its last line
    QTest::addColumn<QString>("smsLine");  // of "north" after OK
    QTest::addColumn<QString>("mailLine");
    const QString two = QStringLiteral("north, south");
    QTest::newRow("English") << 0 << 2 << two
                             << QStringLiteral("SMS texts, calls or emails of these alarms have not gone out yet: ")
                             << QStringLiteral("Quit the application?")
                             << QStringLiteral("SMS for north to phone 1 not sent: the station quits")
                             << QStringLiteral("Email for north not sent: the station quits");
    QTest::newRow("Ukrainian") << 1 << 2 << two << QString::fromUtf8("SMS, виклики або листи цих тривог ще не надіслано: ")
                               << QString::fromUtf8("Вийти з програми?")
                               << QString::fromUtf8("SMS щодо north на телефон 1 не надіслано: станція завершує роботу")
                               << QString::fromUtf8("Лист щодо north не надіслано: станція завершує роботу");
    QTest::newRow("Russian") << 2 << 2 << two << QString::fromUtf8("SMS, вызовы или письма этих тревог ещё не отправлены: ")
                             << QString::fromUtf8("Выйти из программы?")
                             << QString::fromUtf8("SMS по north на телефон 1 не отправлено: станция завершает работу")
                             << QString::fromUtf8("Письмо по north не отправлено: станция завершает работу");
    // More than the question names: the first eight and a count; the log
    // names every one.
    QTest::newRow("English, twelve alarms")
        << 0 << 12 << QStringLiteral("g0, g1, g2, g3, g4, g5, g6, g7 (+4)")
        << QStringLiteral("SMS texts, calls or emails of these alarms have not gone out yet: ")
        << QStringLiteral("Quit the application?")
        << QStringLiteral("SMS for g0 to phone 1 not sent: the station quits")
        << QStringLiteral("Email for g0 not sent: the station quits");
}

// A text under way (the modem does not answer), two alarms' mails under way
// (the server does not answer): "Quit the application?" names both alarms;
// Cancel keeps the station; OK ends it after the few seconds, and the log
// file and the live log name what did not go.
void TestNotifyQuit::questionNamesWhatWaits()
{
    QFETCH(int, language);
    QFETCH(int, alarms);
    QFETCH(QString, names);
    QFETCH(QString, note);
    QFETCH(QString, question);
    startStation(language, QStringLiteral("stall"), 500);
    m_modem->overrideReply("AT+CMGF", QByteArray()); // the text stays under way
    GsmModem::Timings t;
    t.textMode = 600000;
    gsm()->setTimings(t);
    QStringList raised{QStringLiteral("north"), QStringLiteral("south")};
    if (alarms > 2) {
        raised.clear();
        for (int i = 0; i < alarms; ++i)
            raised << QStringLiteral("g%1").arg(i);
    }
    for (const QString &name : std::as_const(raised))
        raiseAlarm(name);
    // Four dialogues at once; the other mails wait for them.
    QTRY_COMPARE_WITH_TIMEOUT(m_smtp->countOutput("STALLED"), qMin(alarms, 4), 20000);
    QCOMPARE(m_window->alarmCentre()->waitingNotifications(), raised);

    QString asked;
    {
        ModalDriver driver({[&asked](QWidget *box) {
            asked = qobject_cast<QMessageBox *>(box)->text();
            qobject_cast<QMessageBox *>(box)->button(QMessageBox::Cancel)->click();
        }});
        m_window->full_quit();
        QVERIFY(driver.finished());
    }
    QVERIFY(!m_window->quitting());
    QVERIFY2(asked.startsWith(note + names + QStringLiteral(". ")), qPrintable(asked));
    QVERIFY2(asked.endsWith(QStringLiteral("\r\n") + question), qPrintable(asked));
    // Nothing was given up by the question.
    QVERIFY(logTexts().filter(QStringLiteral("not sent")).isEmpty());

    {
        ModalDriver driver({[](QWidget *box) { qobject_cast<QMessageBox *>(box)->button(QMessageBox::Ok)->click(); }});
        m_window->full_quit();
        QVERIFY(driver.finished());
    }
    QVERIFY(m_window->quitting());
    QVERIFY(!m_window->storeController()->database().isRunning());
    const QString file = logFile();
    QFETCH(QString, smsLine);
    QFETCH(QString, mailLine);
    // Every alarm: its text and its mail.
    for (const QString &name : std::as_const(raised)) {
        for (QString line : {smsLine, mailLine}) {
            line.replace(raised.first(), name);
            QVERIFY2(file.contains(line), qPrintable(line + QStringLiteral(" | ") + file.right(2000)));
            QVERIFY2(logTexts().contains(line), qPrintable(line));
        }
    }
    // The calls were not dialled at the quit: they are named as not made.
    QCOMPARE(m_modem->commands().count("ATD+1001;"), 0);
    QVERIFY(file.contains(raised.join(QStringLiteral(", "))));
}

void TestNotifyQuit::quitWithoutQuestion_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("texts");  // reach the phone
    QTest::addColumn<int>("mails");  // reach the server
    QTest::addColumn<QStringList>("lines"); // in the log file and the live log
    const QString calls = QStringLiteral("Voice call to phone 1 for east, west not made: the station quits");
    const QString hungUp = QStringLiteral("Voice call to phone 1 for before hung up: the station quits");
    QTest::newRow("SIGTERM: texts and mails go, calls are named")
        << QStringLiteral("signal") << 2 << 2 << QStringList{calls};
    QTest::newRow("end of the session: texts and mails go, calls are named")
        << QStringLiteral("session") << 2 << 2 << QStringList{calls};
    // The server took both mails and holds back its answer to QUIT; the
    // texts went, no call is wanted: nothing waits, nothing is named.
    QTest::newRow("SIGTERM: mails taken, the answer to QUIT held back")
        << QStringLiteral("mails taken, signal") << 2 << 2 << QStringList();
    QTest::newRow("SIGTERM: a call under way is hung up")
        << QStringLiteral("call, signal") << 0 << 2
        << QStringList{hungUp, calls,
                       QStringLiteral("SMS for east to phone 1 not sent: the station quits"),
                       QStringLiteral("SMS for west to phone 1 not sent: the station quits")};
    QTest::newRow("the display goes away: no wait, the call hung up")
        << QStringLiteral("call, display") << 0 << 0
        << QStringList{hungUp, calls,
                       QStringLiteral("SMS for east to phone 1 not sent: the station quits"),
                       QStringLiteral("SMS for west to phone 1 not sent: the station quits"),
                       QStringLiteral("Email for east not sent: the station quits"),
                       QStringLiteral("Email for west not sent: the station quits")};
    QTest::newRow("the display goes away while the quit waits")
        << QStringLiteral("call, signal, display") << 0 << -1
        << QStringList{hungUp, calls,
                       QStringLiteral("SMS for east to phone 1 not sent: the station quits"),
                       QStringLiteral("SMS for west to phone 1 not sent: the station quits")};
}

// A quit without a question, right after two alarms: their texts and mails
// go out in the few seconds the quit gives them, or are named; a call under
// way is hung up by the station ("AT+CHUP"); no call is dialled.
void TestNotifyQuit::quitWithoutQuestion()
{
    QFETCH(QString, how);
    QFETCH(int, texts);
    QFETCH(int, mails);
    QFETCH(QStringList, lines);
    const bool call = how.startsWith(QLatin1String("call"));
    const bool taken = how.startsWith(QLatin1String("mails taken"));
    // The wait ends as soon as nothing more can go: a long one costs nothing
    // where all goes; a call that plays on takes all of it.
    startStation(0, taken ? QStringLiteral("holdquit") : QString(), call || taken ? 1000 : 30000);
    if (taken)
        m_window->alarmCentre()->notificationSettings().phoneMask1 = NotificationSettings::NotifySms;
    if (call) {
        // A call for an alarm before: it plays when the two come.
        m_window->alarmCentre()->notificationSettings().lostMask = 0;
        raiseAlarm(QStringLiteral("before"));
        QTRY_VERIFY_WITH_TIMEOUT(gsm()->callState() == GsmModem::CallPlaying, 10000);
        m_window->alarmCentre()->notificationSettings().lostMask =
            NotificationSettings::NotifySms | NotificationSettings::NotifyEmail;
        m_modem->clear();
    }
    raiseAlarm(QStringLiteral("east"));
    raiseAlarm(QStringLiteral("west"));
    if (taken) {
        // Both mails are the server's, their connections wait for "221".
        QTRY_COMPARE_WITH_TIMEOUT(m_smtp->countOutput("HELD"), 2, 20000);
        QCOMPARE(m_smtp->mails().size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(m_modem->delivered().size() == 2 && !gsm()->isBusy(), 20000);
        QVERIFY(m_window->alarmCentre()->waitingNotifications().isEmpty());
    }
    bool finishedInTheWait = false;
    if (how == QLatin1String("call, signal, display")) {
        // The display goes away while the quit waits: the rest of the quit is
        // done at once, as the process's end requires.
        QTimer::singleShot(300, m_window, [this, &finishedInTheWait] {
            QVERIFY(m_window->quitWaiting());
            // The program's exit() at the display's loss; no event loop runs in it.
            EventLoopWatch watch;
            QCOMPARE(StationExit::atExit(*m_window, 1, true), 0);
            QCOMPARE(watch.turns(), 0);
            finishedInTheWait = !m_window->storeController()->database().isRunning();
        });
    }
    if (how.endsWith(QLatin1String("session"))) {
        QEvent quit(QEvent::Quit);
        QVERIFY(QCoreApplication::sendEvent(qApp, &quit));
    } else if (how == QLatin1String("call, display")) {
        // The program's exit() at the display's loss: the call and the texts
        // would be waited for in an event loop, and none may run.
        EventLoopWatch watch;
        QCOMPARE(StationExit::atExit(*m_window, 1, true), 0);
        QCOMPARE(watch.turns(), 0);
    } else {
        m_window->quitWithoutQuestion(QStringLiteral("signal 15 (SIGTERM)"));
    }
    QVERIFY(m_window->quitting());
    QVERIFY(!m_window->quitWaiting());
    QVERIFY(!m_window->storeController()->database().isRunning());
    if (how.endsWith(QLatin1String("display")) && how.contains(QLatin1String("signal")))
        QVERIFY(finishedInTheWait);
    QCOMPARE(m_modem->delivered().size(), texts);
    if (mails >= 0)
        QCOMPARE(m_smtp->mails().size(), mails);
    // No call was dialled at the quit; the one under way was hung up by the
    // station, written out before the quit went on.
    QCOMPARE(m_modem->commands().count("ATD+1001;"), 0);
    if (call)
        QTRY_COMPARE_WITH_TIMEOUT(m_modem->commands().count("AT+CHUP"), 1, 5000);
    const QString file = logFile();
    for (const QString &line : std::as_const(lines)) {
        QVERIFY2(file.contains(line), qPrintable(line + QStringLiteral(" | ") + file.right(3000)));
        QVERIFY2(logTexts().contains(line), qPrintable(line));
    }
    // What went out is not named.
    if (texts > 0)
        QVERIFY(!file.contains(QStringLiteral("SMS for east to phone 1 not sent")));
    if (mails > 0)
        QVERIFY(!file.contains(QStringLiteral("Email for east not sent")));
    if (lines.isEmpty())
        QVERIFY2(logTexts().filter(QRegularExpression(QStringLiteral("not (sent|made)"))).isEmpty(),
                 qPrintable(logTexts().join(QLatin1Char('|'))));
}

// Each kind of line (a text, a call, a mail) begins with the same words
// before the alarm's name in every language: the quit's, the modem's and the
// mail's alike.
void TestNotifyQuit::quitLinesWordLikeTheOthers_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("context");
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QString>("words"); // what each begins with, up to the alarm's name
    const QStringList texts{
        QStringLiteral("SMS for %1 to phone %2 not sent: the station quits"),
        QStringLiteral("SMS for %1 not sent: too many alarm texts are waiting"),
        QStringLiteral("SMS for %1 not sent: the modem refused the text mode (%2)"),
        QStringLiteral("SMS for %1: the modem refused the UCS2 character set (%2); the text goes in the GSM alphabet, its "
                       "letters transliterated"),
        QStringLiteral("SMS for %1 to phone %2 refused by the modem: %3"),
        QStringLiteral("SMS for %1 to phone %2 not sent: no reply from the modem"),
        QStringLiteral("SMS for %1 not sent: no reply from the modem"),
    };
    const QStringList calls{
        QStringLiteral("Voice call to phone %1 for %2 hung up: the station quits"),
        QStringLiteral("Voice call to phone %1 for %2 not made: the station quits"),
        QStringLiteral("Voice call to phone %1 for %2 not answered (calls made: %3); no further call: the station quits"),
        QStringLiteral("Voice call to phone %1 for %2 not heard (calls made: %3, without audio from the modem: %4); no "
                       "further call: the station quits"),
        QStringLiteral("Voice call to phone %1 for %2 hung up: no audio from the modem for %3 s"),
        QStringLiteral("Voice call to phone %1 for %2 given up after %3 attempts"),
        QStringLiteral("Voice call to phone %1 for %2 hung up at once: the message file %3 cannot be read (%4); the call "
                       "counts as answered"),
    };
    const QStringList mails{
        QStringLiteral("Email for %1 not sent: the station quits"),
        QStringLiteral("Email for %1 not sent: %2"),
        QStringLiteral("Email for %1 not sent yet: %2; it is tried again in %3 s"),
        QStringLiteral("Email for %1 not sent after %2 tries: %3"),
        QStringLiteral("Email for %1 not sent: too many alarm mails are waiting"),
    };
    const QString call = QStringLiteral("Voice call to phone %1 for ");
    QTest::newRow("English, texts") << 0 << "GsmModem" << texts << QStringLiteral("SMS for ");
    QTest::newRow("English, calls") << 0 << "GsmModem" << calls << call;
    QTest::newRow("English, mails") << 0 << "MailDispatcher" << mails << QStringLiteral("Email for ");
    QTest::newRow("Ukrainian, texts") << 1 << "GsmModem" << texts << QString::fromUtf8("SMS щодо ");
    QTest::newRow("Ukrainian, calls") << 1 << "GsmModem" << calls << QString::fromUtf8("Голосовий виклик на телефон %1 щодо ");
    QTest::newRow("Ukrainian, mails") << 1 << "MailDispatcher" << mails << QString::fromUtf8("Лист щодо ");
    QTest::newRow("Russian, texts") << 2 << "GsmModem" << texts << QString::fromUtf8("SMS по ");
    QTest::newRow("Russian, calls") << 2 << "GsmModem" << calls << QString::fromUtf8("Голосовой вызов на телефон %1 по ");
    QTest::newRow("Russian, mails") << 2 << "MailDispatcher" << mails << QString::fromUtf8("Письмо по ");
}

void TestNotifyQuit::quitLinesWordLikeTheOthers()
{
    QFETCH(int, language);
    QFETCH(QString, context);
    QFETCH(QStringList, sources);
    QFETCH(QString, words);
    StationTranslations::install(language, m_toolkit, m_program);
    const QString alarm = words.contains(QLatin1String("%1")) ? QStringLiteral("%2") : QStringLiteral("%1");
    for (const QString &source : std::as_const(sources)) {
        const QString line =
            QCoreApplication::translate(context.toLatin1().constData(), source.toUtf8().constData());
        QVERIFY2(language == 0 || line != source, qPrintable(source)); // translated
        QVERIFY2(line.startsWith(words + alarm), qPrintable(line));
    }
}

namespace {

// Every text the dialog shows or gives a screen reader, by the widget's place
// in it (its object names from the dialog down) and what the text is.
QMap<QString, QString> dialogTexts(QWidget *dialog)
{
    QMap<QString, QString> texts;
    const QList<QWidget *> widgets = dialog->findChildren<QWidget *>() << dialog;
    for (QWidget *w : widgets) {
        QString place = w->objectName();
        for (QWidget *up = w->parentWidget(); up && up != dialog; up = up->parentWidget())
            place = up->objectName() + QLatin1Char('/') + place;
        const auto keep = [&texts, &place](const char *what, const QString &text) {
            if (!text.isEmpty())
                texts.insert(place + QLatin1Char(' ') + QLatin1String(what), text);
        };
        keep("tool tip", w->toolTip());
        keep("accessible name", w->accessibleName());
        keep("accessible description", w->accessibleDescription());
        keep("window title", w->isWindow() ? w->windowTitle() : QString());
        if (auto *label = qobject_cast<QLabel *>(w))
            keep("text", label->text());
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            keep("text", button->text());
        if (auto *box = qobject_cast<QGroupBox *>(w))
            keep("title", box->title());
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                keep(qPrintable(QStringLiteral("tab %1").arg(i)), tabs->tabText(i));
                keep(qPrintable(QStringLiteral("tab tip %1").arg(i)), tabs->tabToolTip(i));
            }
        }
    }
    return texts;
}

} // namespace

// The notification dialog names a call with the word every line of the live
// log about calls uses ("Voice call to phone ..."), in Ukrainian and Russian
// as in English: wherever its English text speaks of a call, the translation
// has the log's word, and no other word for a call.
void TestNotifyQuit::dialogCallsACallAsTheLogDoes_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("others"); // the beginnings of the other words for a call
    QTest::newRow("Ukrainian") << 1 << QStringList{QString::fromUtf8("дзвін"), QString::fromUtf8("дзвон")};
    QTest::newRow("Russian") << 2 << QStringList{QString::fromUtf8("звон")};
}

void TestNotifyQuit::dialogCallsACallAsTheLogDoes()
{
    QFETCH(int, language);
    QFETCH(QStringList, others);
    NotificationSettings settings;
    QMap<QString, QString> english;
    {
        Notification dialog(settings);
        english = dialogTexts(&dialog);
    }
    StationTranslations::install(language, m_toolkit, m_program);
    // The log's word: "Voice call to phone ..." as the live log gives it.
    const QString logLine =
        QCoreApplication::translate("GsmModem", "Voice call to phone %1 for %2 hung up: the station quits");
    const QString word = logLine.section(QLatin1Char(' '), 1, 1).toLower();
    QVERIFY2(!logLine.startsWith(QLatin1String("Voice call")) && word.size() > 3, qPrintable(logLine));
    QMap<QString, QString> translated;
    {
        Notification dialog(settings);
        translated = dialogTexts(&dialog);
    }
    QCOMPARE(translated.keys(), english.keys());
    const QRegularExpression call(QStringLiteral("\\bcalls?\\b"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpression words(QStringLiteral("\\w+"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList faults;
    QStringList calling; // the places whose English speaks of a call
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        const QString text = translated.value(it.key());
        bool logs = false;
        for (auto m = words.globalMatch(text.toLower()); m.hasNext();) {
            const QString w = m.next().captured();
            logs = logs || w.startsWith(word);
            for (const QString &other : std::as_const(others)) {
                if (w.startsWith(other))
                    faults << it.key() + QStringLiteral(": \"") + text + QStringLiteral("\" says ") + w;
            }
        }
        if (call.match(it.value()).hasMatch()) {
            calling << it.key();
            if (!logs)
                faults << it.key() + QStringLiteral(": \"") + text + QStringLiteral("\" lacks ") + word;
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // The column heads and the note that speak of calls were among them.
    for (const char *head : {"gwHeadCall", "xelHeadCall"})
        QVERIFY2(!calling.filter(QLatin1String(head) + QStringLiteral(" text")).isEmpty(), head);
}

int main(int argc, char **argv)
{
    TestNotifyQuit test;
    return runWithPrivateSettings(&test, argc, argv);
}

#include "tst_notifyquit.moc"
