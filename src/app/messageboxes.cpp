/*
 * Shows the station's modal dialogs: yes-or-no questions picked by an integer kind from a fixed
 * table of texts and icons, and a plain information box. confirmText and confirmIconPath read the
 * same table entry as confirmBox, so a caller drawing its own dialog shows the same words and
 * picture. An unknown kind gives empty strings from those two and false from confirmBox, which
 * then shows nothing.
 */
#include "app/messageboxes.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>

bool questionOpen = false;

namespace {

// The text is an untranslated source string in the "QObject" context; it is translated each time
// it is used.
struct Question
{
    int kind;
    const char *text;
    const char *icon;
};

// Searched from the top, so if a kind were listed twice only its first entry would ever be used.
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
    // The paths hold non-ASCII characters, so they must be read as UTF-8, not Latin-1.
    return q ? QString::fromUtf8(q->icon) : QString();
}

bool confirmBox(bool *flag, int kind)
{
    const Question *q = question(kind);
    // For an unknown kind the caller's flag is left untouched.
    if (!q)
        return false;
    // The flag stays true for the whole time the box's modal loop runs.
    if (flag)
        *flag = true;
    QMessageBox box;
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(QCoreApplication::translate("QObject", "XEL Dozidez"));
    box.setText(QCoreApplication::translate("QObject", q->text));
    box.setWindowIcon(QIcon(QString::fromUtf8(q->icon)));
    box.setWindowFlags((box.windowFlags() | Qt::WindowStaysOnTopHint) & ~Qt::WindowContextHelpButtonHint);
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    QPushButton *ok = qobject_cast<QPushButton *>(box.button(QMessageBox::Ok));
    box.setDefaultButton(ok);
    // Escape or closing the window counts as Cancel.
    box.setEscapeButton(QMessageBox::Cancel);
    ok->setFocus();
    box.exec();
    if (flag)
        *flag = false;
    // Only a click on Ok counts as yes.
    return box.clickedButton() == ok;
}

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
    auto *label = new QLabel(text, &box);
    label->setObjectName(QStringLiteral("infoText"));
    // The text goes into its own label beside the image instead of through setText. If the box's
    // layout is not a grid, both labels stay children of the box but are not placed in it.
    if (auto *layout = qobject_cast<QGridLayout *>(box.layout())) {
        layout->addWidget(image, 0, 0, Qt::AlignLeft);
        layout->addWidget(label, 0, 1, Qt::AlignLeft);
    }
    QPushButton *ok = qobject_cast<QPushButton *>(box.button(QMessageBox::Ok));
    box.setDefaultButton(ok);
    // Ok has the focus, so Enter closes the box.
    ok->setFocus();
    box.exec();
}
