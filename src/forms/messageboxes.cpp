#include "forms/messageboxes.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QStringList>
#include <QTimer>

bool questionOpen = false;

namespace {

struct Question
{
    int kind;
    const char *text;
    const char *icon;
};

const Question kQuestions[] = {
    {ConfirmAllAlarms, QT_TRANSLATE_NOOP("QObject", "Confirm all alarms?"),
     ":/resource/icons8-подтвердить-40.png"},
    {ConfirmDuplicateIp, QT_TRANSLATE_NOOP("QObject", "A device with such an IP address already exists, continue?"),
     ":/resource/icons8-удалить-свойство-40.png"},
    {ConfirmQuit, QT_TRANSLATE_NOOP("QObject", "Quit the application?"), ":/resource/icons8-выход-40.png"},
    {ConfirmReboot, QT_TRANSLATE_NOOP("QObject", "Reboot device?"), ":/resource/icons8-выход-40.png"},
    {ConfirmDiscard, QT_TRANSLATE_NOOP("QObject", "The changes you made will be lost, continue?"),
     ":/resource/icons8-подтвердить-40.png"},
};

const Question *question(int kind)
{
    for (const Question &q : kQuestions)
        if (q.kind == kind)
            return &q;
    return nullptr;
}

} // namespace

QString confirmText(int kind)
{
    const Question *q = question(kind);
    return q ? QCoreApplication::translate("QObject", q->text) : QString();
}

QString confirmIconPath(int kind)
{
    const Question *q = question(kind);
    return q ? QString::fromUtf8(q->icon) : QString();
}

// An OK/Cancel question: OK is the default, Escape and the close button answer Cancel.
static void setUpQuestion(QMessageBox &box, QMessageBox::Icon icon, const QString &title, const QString &text,
                          const QString &iconPath)
{
    box.setIcon(icon);
    box.setWindowTitle(title);
    box.setText(text);
    box.setWindowIcon(QIcon(iconPath));
    box.setWindowFlags((box.windowFlags() | Qt::WindowStaysOnTopHint) & ~Qt::WindowContextHelpButtonHint);
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    QPushButton *ok = qobject_cast<QPushButton *>(box.button(QMessageBox::Ok));
    box.setDefaultButton(ok);
    box.setEscapeButton(QMessageBox::Cancel);
    ok->setFocus();
}

bool confirmBox(bool *flag, int kind, const QString &note)
{
    const Question *q = question(kind);
    if (!q)
        return false;
    if (flag)
        *flag = true;
    QMessageBox box;
    setUpQuestion(box, note.isEmpty() ? QMessageBox::Question : QMessageBox::Warning,
                  QCoreApplication::translate("QObject", "XEL Dozidez"),
                  note.isEmpty() ? confirmText(kind) : note + QStringLiteral("\r\n") + confirmText(kind),
                  confirmIconPath(kind));
    // A note may carry node names, shown as written, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
    if (flag)
        *flag = false;
    return box.clickedButton() == box.button(QMessageBox::Ok);
}

void askLater(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text,
              const QString &iconPath, const QString &objectName, std::function<void(bool)> onAnswer)
{
    auto *box = new QMessageBox(parent);
    // Setting the modality rebuilds the window flags, so it comes first.
    box->setWindowModality(Qt::ApplicationModal);
    setUpQuestion(*box, icon, title, text, iconPath);
    // The texts carry node names, which are shown as written, never as markup.
    box->setTextFormat(Qt::PlainText);
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    questionOpen = true;
    QObject::connect(box, &QMessageBox::finished, box, [box, onAnswer](int) {
        questionOpen = false;
        onAnswer(box->clickedButton() == box->button(QMessageBox::Ok));
    });
    box->open();
}

void confirmBoxLater(QWidget *parent, int kind, const QString &objectName, std::function<void(bool)> onAnswer)
{
    if (!question(kind))
        return;
    askLater(parent, QMessageBox::Question, QCoreApplication::translate("QObject", "XEL Dozidez"),
             confirmText(kind), confirmIconPath(kind), objectName, std::move(onAnswer));
}

namespace {

// The widths an information box's text may take: `soft` the width the toolkit
// wraps a box's text at (half the screen, at most 500 pixels), `room` the most
// the box leaves it (the toolkit keeps a box within the screen less 480
// pixels, at most 1000; a screen up to 1024 pixels wide whole; less the
// information image and the margins).
struct InfoTextRoom
{
    int soft = 500;
    int room = 900;
};

InfoTextRoom infoTextRoom(const QLabel *label)
{
    const QScreen *screen = label->screen() ? label->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
    const int hard = screenWidth <= 1024 ? screenWidth : qMin(screenWidth - 480, 1000);
    InfoTextRoom r;
    r.soft = qMin(screenWidth / 2, 500);
    r.room = qMax(r.soft, hard - 2 * label->fontMetrics().height() - 60);
    return r;
}

// The text as the label shows it: a word wider than the room (a long name)
// may break after any of its characters (a break of no width), as the
// toolkit breaks a box's own text.
QString breakableText(const QFontMetrics &fm, const QString &text, int room)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        QStringList words = line.split(QLatin1Char(' '));
        for (QString &word : words) {
            if (fm.horizontalAdvance(word) <= room)
                continue;
            QString broken;
            for (const QChar c : std::as_const(word)) {
                if (!broken.isEmpty() && !c.isLowSurrogate())
                    broken += QChar(0x200B);
                broken += c;
            }
            word = broken;
        }
        line = words.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

// The label's least width: one line where that is short, else the soft width,
// and at least its widest word where that fits the room.
int infoTextWidth(const QFontMetrics &fm, const QString &text, const InfoTextRoom &r)
{
    int line = 0;
    int word = 0;
    for (const QString &row : text.split(QLatin1Char('\n'))) {
        line = qMax(line, fm.horizontalAdvance(row));
        for (const QString &w : row.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            word = qMax(word, fm.horizontalAdvance(w));
    }
    return qMin(qMax(qMin(line, r.soft), word), r.room) + 1;
}

// The width a window needs for `title` to read whole in its title bar: the
// title in the bold font of `box` and, beside it, the window's icon and the
// buttons a window's title bar may carry (as the style draws a title bar).
int titleBarWidth(const QWidget *box, const QString &title)
{
    QStyleOptionTitleBar bar;
    bar.initFrom(box);
    bar.text = title;
    bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                        | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
    const int probe = 1000;
    bar.rect = QRect(0, 0, probe, box->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, box));
    const int beside = probe - box->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, box).width();
    QFont font = box->font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + beside;
}

} // namespace

void showInfoBox(const QString &title, const QString &text)
{
    QMessageBox box;
    box.setWindowTitle(title);
    box.setWindowIcon(QIcon(QStringLiteral(":/resource/info.png")));
    box.setStandardButtons(QMessageBox::Ok);
    // The image and the text go into the box's own grid, owned by the box.
    auto *image = new QLabel(&box);
    image->setPixmap(QPixmap(QStringLiteral(":/resource/info.ico")));
    image->setAlignment(Qt::AlignCenter);
    image->setObjectName(QStringLiteral("infoImage"));
    auto *label = new QLabel(&box);
    label->setObjectName(QStringLiteral("infoText"));
    // The text wraps, as the box's own text would: a long one in a single line
    // would run past the box, which stops at a width of its own.
    label->setWordWrap(true);
    const InfoTextRoom room = infoTextRoom(label);
    label->setText(breakableText(label->fontMetrics(), text, room.room));
    label->setMinimumWidth(infoTextWidth(label->fontMetrics(), text, room));
    // A screen reader reads a box by its title and its text; the text is in a
    // label of its own here, not where the box keeps it.
    box.setAccessibleDescription(text);
    label->setTextFormat(Qt::PlainText); // names typed by the operator are shown as written
    if (auto *layout = qobject_cast<QGridLayout *>(box.layout())) {
        layout->addWidget(image, 0, 0, Qt::AlignLeft);
        layout->addWidget(label, 0, 1, Qt::AlignLeft);
        // A short text in a box too narrow for its title would leave the title
        // cut in the window's title bar: the box is as wide as the title needs.
        const QMargins margins = layout->contentsMargins();
        const int width = titleBarWidth(&box, title) - margins.left() - margins.right();
        layout->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), layout->rowCount(), 0, 1,
                        layout->columnCount());
    }
    QPushButton *ok = qobject_cast<QPushButton *>(box.button(QMessageBox::Ok));
    box.setDefaultButton(ok);
    ok->setFocus();
    box.exec();
}

void showWarningLater(QWidget *parent, const QString &title, const QString &text, const QString &objectName)
{
    auto *box = parent ? parent->findChild<QMessageBox *>(objectName, Qt::FindDirectChildrenOnly) : nullptr;
    if (!box) {
        box = new QMessageBox(parent);
        box->setObjectName(objectName);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setIcon(QMessageBox::Warning);
        box->setStandardButtons(QMessageBox::Ok);
        // The texts carry names the operator typed: shown as written.
        box->setTextFormat(Qt::PlainText);
        box->setWindowModality(Qt::NonModal);
    }
    box->setWindowTitle(title);
    box->setText(text);
    box->show();
}

namespace {

// Answers each message box that shows while it is installed (answerBoxesWithOk).
class BoxAnswerer : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *box = qobject_cast<QMessageBox *>(watched))
                answer(box);
            else if (auto *progress = qobject_cast<QProgressDialog *>(watched))
                cancelLater(progress);
        }
        return false;
    }

    // A box of the start that shows how far it is has no OK: it is cancelled
    // as its Cancel button would (its `canceled`, which also hides it), from
    // the event loop (not inside its own show).
    static void cancelLater(QProgressDialog *progress)
    {
        QTimer::singleShot(0, progress, [progress] { emit progress->canceled(); });
    }

    // The box is answered from its own event loop: a box that is shown before
    // its loop runs (show, then exec) is answered again once it shows there.
    static void answer(QMessageBox *box)
    {
        static const char armed[] = "dozAnsweredWithOk";
        if (box->property(armed).toBool())
            return;
        box->setProperty(armed, true);
        auto *timer = new QTimer(box);
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, box, [box] {
            if (!box->isVisible())
                return;
            QAbstractButton *button = box->button(QMessageBox::Ok);
            if (!button)
                button = box->defaultButton();
            if (button)
                button->click();
            else
                box->done(QMessageBox::Ok);
        });
        timer->start();
    }
};

BoxAnswerer *g_answerer = nullptr;

} // namespace

void answerBoxesWithOk()
{
    if (!g_answerer) {
        g_answerer = new BoxAnswerer;
        qApp->installEventFilter(g_answerer);
    }
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            BoxAnswerer::answer(box);
        else if (auto *progress = qobject_cast<QProgressDialog *>(widget); progress && progress->isVisible())
            BoxAnswerer::cancelLater(progress);
    }
}

void stopAnsweringBoxes()
{
    if (!g_answerer)
        return;
    qApp->removeEventFilter(g_answerer);
    delete g_answerer;
    g_answerer = nullptr;
}

namespace {
QString g_startEnding;
} // namespace

void setStartEnding(const QString &why)
{
    g_startEnding = why;
}

QString startEnding()
{
    return g_startEnding;
}
