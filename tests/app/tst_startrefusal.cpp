// The refusals of the start that come before the station's window: what the
// log file holds while their box shows, for a station killed at the box.
#include <QAbstractButton>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QScopeGuard>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include "app/startrefusal.h"
#include "forms/messageboxes.h"
#include "modaldriver.h"
#include "store/filelog.h"

namespace {

// Every log file of `folder`, one after the other.
QByteArray logText(const QString &folder)
{
    QByteArray all;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("log*.txt")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll();
    }
    return all;
}

} // namespace

class tst_StartRefusal : public QObject
{
    Q_OBJECT
private slots:
    void noSystemTrayIsLoggedBeforeItsBox();
};

// Without a tray the station's box "Systray" waits for the operator; the line
// that says why the start ends is in the log file already while it shows (a
// kill at the box, or a power cut, leaves it), and only once after the answer.
// The display's loss at the box names the same reason.
void tst_StartRefusal::noSystemTrayIsLoggedBeforeItsBox()
{
    QTemporaryDir logs;
    QVERIFY(logs.isValid());
    const QtMessageHandler testHandler = qInstallMessageHandler(nullptr);
    FileLog::Switches critical;
    critical.critical = true;
    FileLog::install(critical, logs.path());
    const auto restore = qScopeGuard([testHandler] {
        FileLog::install(FileLog::Switches(), QString());
        qInstallMessageHandler(testHandler);
        setStartEnding(QString());
    });

    const QString why = QStringLiteral("main no system tray: the station does not start without one");
    QByteArray atTheBox;
    QString title;
    QString text;
    QString ending;
    // The box may come late on a busy machine.
    ModalDriver driver({[&](QWidget *window) {
                           atTheBox = logText(logs.path());
                           ending = startEnding();
                           if (auto *box = qobject_cast<QMessageBox *>(window)) {
                               title = box->windowTitle();
                               text = box->text();
                               box->button(QMessageBox::Ok)->click();
                           } else {
                               window->close();
                           }
                       }},
                       60000);
    StartRefusal::noSystemTray();
    const QByteArray after = logText(logs.path());

    QVERIFY2(driver.finished(), "no box showed within 60 s");
    QCOMPARE(title, QStringLiteral("Systray"));
    QCOMPARE(text, QStringLiteral("I couldn't detect any system tray on this system."));
    const QByteArray line = "Critical - " + why.toUtf8() + '\n';
    QVERIFY2(atTheBox.contains(line), atTheBox.isEmpty() ? "the log file was empty while the box showed"
                                                         : atTheBox.constData());
    QCOMPARE(ending, why);
    QCOMPARE(after.count(line), 1);
}

QTEST_MAIN(tst_StartRefusal)
#include "tst_startrefusal.moc"
