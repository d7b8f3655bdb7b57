/*
 * Tests the question boxes, the info box and the automatic answering of boxes while the station
 * starts. For blocking calls, a ModalDriver is given a callback that gets the open box as a
 * widget, reads what the test needs from it and answers it. For confirmBoxLater, the box is found
 * by object name under its parent and answered from the test body. The info box is checked in each
 * language with a ProgramCatalog loaded. The last test uses a scope guard so that
 * stopAnsweringBoxes runs on every exit, including early returns and failed checks.
 */
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "forms/messageboxes.h"
#include "../app/modaldriver.h"
#include "programcatalog.h"

namespace {

// Answers a question box as the operator may: a button, a key, or closing it.
void answerBox(QMessageBox *box, const QString &answer)
{
    // The words "ok" and "cancel" click the box's buttons, and "enter" and "escape" send keys. Any
    // other word, such as "close", closes the window; the data rows count only "ok" and "enter" as
    // a yes.
    if (answer == QLatin1String("ok"))
        box->button(QMessageBox::Ok)->click();
    else if (answer == QLatin1String("cancel"))
        box->button(QMessageBox::Cancel)->click();
    else if (answer == QLatin1String("enter"))
        QTest::keyClick(box, Qt::Key_Return);
    else if (answer == QLatin1String("escape"))
        QTest::keyClick(box, Qt::Key_Escape);
    else
        box->close();
}

} // namespace

class tst_MessageBoxes : public QObject
{
    Q_OBJECT
private slots:
    void confirmAnswers_data();
    void confirmAnswers();
    void confirmLaterAnswers_data() { confirmAnswers_data(); }
    void confirmLaterAnswers();
    void confirmUnknownKind_data();
    void confirmUnknownKind();
    void infoBox_data();
    void infoBox();
    void aSignalAtTheStartEndsEveryBox_data();
    void aSignalAtTheStartEndsEveryBox();
};

void tst_MessageBoxes::confirmAnswers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("result");
    // Each kind from 2 to 6 is paired with each of the five answers, which gives 25 rows; a row
    // expects true only when the answer is "ok" or "enter".
    const QStringList answers{QStringLiteral("ok"), QStringLiteral("enter"), QStringLiteral("cancel"),
                              QStringLiteral("escape"), QStringLiteral("close")};
    for (int kind = 2; kind <= 6; ++kind)
        for (const QString &a : answers)
            QTest::addRow("kind %d %s", kind, qPrintable(a))
                << kind << a << (a == QLatin1String("ok") || a == QLatin1String("enter"));
}

void tst_MessageBoxes::confirmAnswers()
{
    QFETCH(int, kind);
    QFETCH(QString, answer);
    QFETCH(bool, result);
    // These texts are indexed by kind, so entries 0 and 1 stay empty because the kinds start at 2.
    // For example, kind 4 expects "Quit the application?".
    const QStringList texts{QString(), QString(), QStringLiteral("Confirm all alarms?"),
                            QStringLiteral("A device with such an IP address already exists, continue?"),
                            QStringLiteral("Quit the application?"), QStringLiteral("Reboot device?"),
                            QStringLiteral("The changes you made will be lost, continue?")};
    // confirmBox must set the flag while its box is open and clear it once it returns. The
    // callback copies the flag into flagWhileOpen because the open state can be seen only from
    // inside the callback.
    bool flag = false;
    bool flagWhileOpen = false;
    QString title, text;
    bool hasIcon = false;
    bool onTop = false;
    // A failing QVERIFY or QCOMPARE in the lambda returns only from the lambda. For that reason,
    // what the lambda reads is copied into locals and compared after confirmBox returns.
    ModalDriver driver({[&](QWidget *w) {
        flagWhileOpen = flag;
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        title = box->windowTitle();
        text = box->text();
        hasIcon = !box->windowIcon().isNull();
        onTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
        QCOMPARE(box->icon(), QMessageBox::Question);
        answerBox(box, answer);
    }});
    QCOMPARE(confirmBox(&flag, kind), result);
    QVERIFY(driver.finished());
    QVERIFY(!driver.missed());
    QVERIFY(flagWhileOpen);
    QVERIFY(!flag);
    QCOMPARE(title, QStringLiteral("XEL Dozidez"));
    QCOMPARE(text, texts.at(kind));
    QVERIFY(hasIcon);
    QVERIFY(onTop);
}

// The question asked from alarm paths: the same box, but the call returns at once
// and the answer arrives when the operator closes it.
void tst_MessageBoxes::confirmLaterAnswers()
{
    QFETCH(int, kind);
    QFETCH(QString, answer);
    QFETCH(bool, result);
    QWidget parent;
    int answers = 0;
    bool answered = false;
    // The answer callback counts its calls. This shows it does not run before the box is answered
    // and runs exactly once afterwards.
    confirmBoxLater(&parent, kind, QStringLiteral("laterBox"), [&](bool ok) {
        ++answers;
        answered = ok;
    });
    auto *box = parent.findChild<QMessageBox *>(QStringLiteral("laterBox"));
    QVERIFY(box);
    // questionOpen must be true while the question is up and false again after the answer is
    // delivered.
    QVERIFY(questionOpen);
    QCOMPARE(answers, 0);
    QCOMPARE(box->windowTitle(), QStringLiteral("XEL Dozidez"));
    QCOMPARE(box->text(), confirmText(kind));
    QCOMPARE(box->icon(), QMessageBox::Question);
    QVERIFY(!box->windowIcon().isNull());
    QVERIFY(box->windowFlags() & Qt::WindowStaysOnTopHint);
    // The box may become visible only after the event loop turns, so the test waits before
    // answering it.
    QTRY_VERIFY(box->isVisible());
    answerBox(box, answer);
    QTRY_COMPARE(answers, 1);
    QCOMPARE(answered, result);
    QVERIFY(!questionOpen);
}

void tst_MessageBoxes::confirmUnknownKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("7") << 7;
    QTest::newRow("1") << 1;
    QTest::newRow("-1") << -1;
}

// Kinds 7, 1 and -1 have no text. For them no modal box opens, the result is false and the flag
// keeps its prior value.
void tst_MessageBoxes::confirmUnknownKind()
{
    QFETCH(int, kind);
    bool flag = true; // left as it was
    QVERIFY(!confirmBox(&flag, kind));
    QVERIFY(flag);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(confirmText(kind).isEmpty());
}

void tst_MessageBoxes::infoBox_data()
{
    QTest::addColumn<QString>("language");
    // The row with the empty language is named "en".
    for (const char *language : {"", "uk", "ru"})
        QTest::newRow(*language ? language : "en") << QString::fromLatin1(language);
}

// The box shows its title, image and text, and a screen reader reads the
// title and the text (the box's own text stays empty: the text has a label of
// its own), in each language.
void tst_MessageBoxes::infoBox()
{
    QFETCH(QString, language);
    // For a non-empty language, the translated text must differ from the English source. This
    // shows the catalog really took effect.
    const ProgramCatalog catalog(language);
    QVERIFY(catalog.loaded(language));
    const QString told = QCoreApplication::translate("QObject", "IP address already exists");
    QVERIFY(language.isEmpty() || told != QLatin1String("IP address already exists"));
    // The title starts as "unset", so if the callback never runs, the title compare fails instead
    // of matching an empty title.
    QString title = QStringLiteral("unset");
    QString text;
    QString readName;
    QString readText;
    bool imageShown = false;
    ModalDriver driver({[&](QWidget *w) {
        title = w->windowTitle();
        auto *label = w->findChild<QLabel *>(QStringLiteral("infoText"));
        auto *image = w->findChild<QLabel *>(QStringLiteral("infoImage"));
        QVERIFY(label && image);
        text = label->text();
        imageShown = !image->pixmap().isNull();
        QVERIFY(!w->windowIcon().isNull());
        // If there is no accessible interface, readName and readText stay empty and the later
        // compares fail.
        if (QAccessibleInterface *read = QAccessible::queryAccessibleInterface(w)) {
            readName = read->text(QAccessible::Name);
            readText = read->text(QAccessible::Description);
        }
        // Return closes the box, which lets showInfoBox return to the test.
        QTest::keyClick(w, Qt::Key_Return);
    }});
    showInfoBox(QStringLiteral("XEL Dozidez"), told);
    QVERIFY(driver.finished());
    QCOMPARE(title, QStringLiteral("XEL Dozidez"));
    QCOMPARE(text, told);
    QVERIFY(imageShown);
    QCOMPARE(readName, QStringLiteral("XEL Dozidez"));
    QCOMPARE(readText, told);
}

QTEST_MAIN(tst_MessageBoxes)
void tst_MessageBoxes::aSignalAtTheStartEndsEveryBox_data()
{
    // There are four rows: a message box or a progress box, with answering started either before
    // or after the box shows.
    QTest::addColumn<bool>("progress"); // a box that shows how far the start is
    QTest::addColumn<bool>("before");   // shown before the signal came
    QTest::newRow("a message box shown when the signal comes") << false << true;
    QTest::newRow("a message box shown after it") << false << false;
    QTest::newRow("a progress box shown when the signal comes") << true << true;
    QTest::newRow("a progress box shown after it") << true << false;
}

// A signal while the station starts (answerBoxesWithOk): a message box is
// answered with its OK, and a box that shows how far a step of the start is,
// which has no button, is cancelled as its Cancel button would (its canceled
// signal, which stops that step).
void tst_MessageBoxes::aSignalAtTheStartEndsEveryBox()
{
    QFETCH(bool, progress);
    QFETCH(bool, before);
    // The guard stops the answering on every way out of the test, so it cannot reach boxes in
    // later tests.
    const auto stop = qScopeGuard([] { stopAnsweringBoxes(); });
    if (progress) {
        QProgressDialog box;
        // Without a cancel button, only the answering can emit canceled.
        box.setCancelButton(nullptr);
        box.setMinimumDuration(0);
        QSignalSpy canceled(&box, &QProgressDialog::canceled);
        if (before) {
            box.show();
            answerBoxesWithOk();
        } else {
            answerBoxesWithOk();
            box.show();
        }
        // The test allows up to five seconds for the answering to reach the dialog and cancel it.
        QTRY_COMPARE_WITH_TIMEOUT(canceled.count(), 1, 5000);
        QVERIFY(box.wasCanceled());
        return;
    }
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), QStringLiteral("The database cannot be used"),
                    QMessageBox::Ok);
    // The single shot fires only once exec's event loop runs, which is after the box is showing;
    // that is the "before" case.
    if (before)
        QTimer::singleShot(0, &box, [] { answerBoxesWithOk(); });
    else
        answerBoxesWithOk();
    // exec returns the Ok button's value only if the box was answered with its OK.
    QCOMPARE(box.exec(), int(QMessageBox::Ok));
}

#include "tst_messageboxes.moc"
