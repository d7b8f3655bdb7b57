// A settings save over the XEL-08 link, without a link: which settings a link
// that goes at each point of the save did not get across (a frame never left
// the station, or all left and the device never answered after them), and
// which status frame is the device's answer after the save.
#include <QTest>

#include "xel/xellinkframe.h"
#include "xel/xellinksave.h"
#include "xel/xelupload.h"

namespace {

// The bytes the station wrote on the link before the save (identity and
// status requests).
constexpr qint64 kBefore = 10;

XelLinkSettings settings(bool inputsKnown)
{
    XelLinkSettings s;
    s.loopType[0] = 1;
    s.humidLow = 20;
    s.humidHigh = 80;
    s.voltLow = 11.6;
    s.voltHigh = 14.2;
    s.loopPowerOffTime = 5;
    s.ac220Known = inputsKnown;
    return s;
}

const QString kLoop1 = QStringLiteral("Loop #1: Type");
const QString kLoop2 = QStringLiteral("Loop #2: Type");
const QString kLoop3 = QStringLiteral("Loop #3: Type");
const QString kLoop4 = QStringLiteral("Loop #4: Type");
const QString kHumLow = QStringLiteral("Humidity, %: Lower threshold");
const QString kHumHigh = QStringLiteral("Humidity, %: Upper threshold");
const QString kTempLow = QStringLiteral("Temperature, °C: Lower threshold");
const QString kTempHigh = QStringLiteral("Temperature, °C: Upper threshold");
const QString kBattLow = QStringLiteral("Battery voltage, V: Lower threshold");
const QString kBattHigh = QStringLiteral("Battery voltage, V: Upper threshold");
const QString kInput1 = QStringLiteral("Input 220V #1: Control");
const QString kInput2 = QStringLiteral("Input 220V #2: Control");
const QString kAux = QStringLiteral("Auxiliary power output operating mode");
const QString kOffTime = QStringLiteral("Disconnect power supply of loops [2..15] seconds");
const QString kApply = QStringLiteral("the command to apply the settings");

// A frame's size on the link: FE 20 pp vv.
constexpr qint64 kSetParam = 4;

} // namespace

class tst_XelLinkSave : public QObject
{
    Q_OBJECT
private slots:
    void settingNames();
    void linkGoes_data();
    void linkGoes();
    void deviceAnswersAfterTheSave_data();
    void deviceAnswersAfterTheSave();
    void newSaveReplacesTheOneUnderWay();
};

// Every frame of a save is named as the form names the setting, each setting
// once, in the order the device gets them.
void tst_XelLinkSave::settingNames()
{
    QCOMPARE(XelLinkSave::settingsOf(settings(true).frames()),
             (QStringList{kLoop1, kLoop2, kLoop3, kLoop4, kHumLow, kHumHigh, kTempLow, kTempHigh, kBattLow, kBattHigh,
                          kInput1, kInput2, kAux, kOffTime, kApply}));
    // A node known from its link only: no frame for the inputs' control.
    QCOMPARE(XelLinkSave::settingsOf(settings(false).frames()),
             (QStringList{kLoop1, kLoop2, kLoop3, kLoop4, kHumLow, kHumHigh, kTempLow, kTempHigh, kBattLow, kBattHigh,
                          kAux, kOffTime, kApply}));
    // Frames no save writes have no setting.
    QCOMPARE(XelUpload::linkFrameSetting(XelFrameWriter::getData()), QString());
    QCOMPARE(XelUpload::linkFrameSetting(XelFrameWriter::setParam(0x99, 1)), QString());
    QCOMPARE(XelUpload::linkFrameSetting(QByteArray::fromHex("fe20")), QString());
}

void tst_XelLinkSave::linkGoes_data()
{
    QTest::addColumn<bool>("inputsKnown");
    QTest::addColumn<qint64>("handedOver"); // bytes of the save that left the station
    QTest::addColumn<QStringList>("notSent");
    QTest::addColumn<QStringList>("unconfirmed");
    const QStringList all{kLoop1, kLoop2, kLoop3, kLoop4, kHumLow, kHumHigh, kTempLow, kTempHigh,
                          kBattLow, kBattHigh, kInput1, kInput2, kAux, kOffTime, kApply};
    QTest::newRow("before the first frame") << true << qint64(0) << all << QStringList();
    QTest::newRow("within the first frame") << true << qint64(3) << all << QStringList();
    QTest::newRow("after 5 of 16 SetParam frames")
        << true << 5 * kSetParam << all.mid(5) << all.mid(0, 5);
    // Frames 9 and 10 carry the two bytes of the battery's lower threshold.
    QTest::newRow("between the two bytes of a threshold")
        << true << 9 * kSetParam << all.mid(8) << all.mid(0, 8);
    QTest::newRow("after the last SetParam, before the commit")
        << true << 16 * kSetParam << QStringList{kApply} << all.mid(0, 14);
    QTest::newRow("after the commit, unanswered") << true << 16 * kSetParam + 2 << QStringList() << all;
    QStringList linkOnly = all;
    linkOnly.removeAll(kInput1);
    linkOnly.removeAll(kInput2);
    QTest::newRow("link-only node, after 13 of 14 SetParam frames")
        << false << 13 * kSetParam << QStringList{kOffTime, kApply} << linkOnly.mid(0, 11);
}

void tst_XelLinkSave::linkGoes()
{
    QFETCH(bool, inputsKnown);
    QFETCH(qint64, handedOver);
    QFETCH(QStringList, notSent);
    QFETCH(QStringList, unconfirmed);
    XelLinkSave save;
    save.begin(settings(inputsKnown).frames(), kBefore, 0);
    QVERIFY(save.pending());
    const XelLinkSave::Report r = save.linkGone(kBefore + handedOver);
    QCOMPARE(r.notSent, notSent);
    QCOMPARE(r.unconfirmed, unconfirmed);
    QVERIFY(!r.isEmpty());
    // Told once: the save ends with its link.
    QVERIFY(!save.pending());
    QVERIFY(save.linkGone(kBefore).isEmpty());
}

void tst_XelLinkSave::deviceAnswersAfterTheSave_data()
{
    QTest::addColumn<int>("owed"); // status requests still unanswered when the save began
    // What follows the save: R a status request written, S a status frame come.
    QTest::addColumn<QString>("events");
    // The event (its index) whose status frame is the answer after the save; -1 none.
    QTest::addColumn<int>("answerAt");
    QTest::newRow("a request after the save, answered") << 0 << QStringLiteral("RS") << 1;
    QTest::newRow("no request after the save") << 0 << QStringLiteral("SS") << -1;
    QTest::newRow("a status before the request, then its answer") << 0 << QStringLiteral("SRS") << 2;
    QTest::newRow("a request after the save, unanswered") << 0 << QStringLiteral("R") << -1;
    QTest::newRow("the owed answer, then the request's") << 1 << QStringLiteral("RSS") << 2;
    QTest::newRow("the owed answer before the request") << 1 << QStringLiteral("SRS") << 2;
    QTest::newRow("only the owed answer") << 1 << QStringLiteral("RS") << -1;
    // The owed answer never came: the next poll's answer counts.
    QTest::newRow("the owed answer lost, the next poll's") << 1 << QStringLiteral("RSRS") << 3;
    // A device that dropped ten requests over its link's life: the save waits
    // for the answers of at most three of them.
    QTest::newRow("ten owed, three taken") << 10 << QStringLiteral("RSRSRSRS") << 7;
    QTest::newRow("ten owed, three answers only") << 10 << QStringLiteral("RSRSRS") << -1;
}

void tst_XelLinkSave::deviceAnswersAfterTheSave()
{
    QFETCH(int, owed);
    QFETCH(QString, events);
    QFETCH(int, answerAt);
    XelLinkSave save;
    save.begin(settings(true).frames(), kBefore, owed);
    const qint64 sent = kBefore + 16 * kSetParam + 2;
    int answeredAt = -1;
    for (int i = 0; i < events.size(); ++i) {
        if (events.at(i) == QLatin1Char('R')) {
            save.requestWritten();
        } else if (save.statusReceived()) {
            QCOMPARE(answeredAt, -1);
            answeredAt = i;
        }
    }
    QCOMPARE(answeredAt, answerAt);
    QCOMPARE(save.pending(), answerAt < 0);
    // A link that goes after the answer cuts nothing short; before it, the
    // whole save went out unconfirmed.
    const XelLinkSave::Report r = save.linkGone(sent);
    QVERIFY(r.notSent.isEmpty());
    QCOMPARE(r.unconfirmed.size(), answerAt < 0 ? 15 : 0);
}

// A save while the last one waits for the device's answer takes its place: it
// writes every setting again, and the device's answer after it covers both.
void tst_XelLinkSave::newSaveReplacesTheOneUnderWay()
{
    XelLinkSave save;
    const QList<QByteArray> frames = settings(true).frames();
    save.begin(frames, kBefore, 0);
    const qint64 second = kBefore + 66;
    save.begin(frames, second, 1);
    save.requestWritten();
    QVERIFY(!save.statusReceived()); // the answer owed from before the second save
    XelLinkSave::Report r = save.linkGone(second + 5 * kSetParam);
    QCOMPARE(r.unconfirmed.size(), 5);
    QCOMPARE(r.notSent.size(), 10);
    // No save: nothing answers it, nothing is cut short.
    QVERIFY(!save.statusReceived());
    save.requestWritten();
    QVERIFY(!save.statusReceived());
    QVERIFY(save.linkGone(0).isEmpty());
    // A save of no frames (nothing the station may write) is none.
    save.begin({}, kBefore, 0);
    QVERIFY(!save.pending());
    QVERIFY(save.linkGone(kBefore).isEmpty());
}

QTEST_GUILESS_MAIN(tst_XelLinkSave)
#include "tst_xellinksave.moc"
