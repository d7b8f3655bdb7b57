#include "history/startwaitbox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

StartWaitBox::StartWaitBox(QWidget *parent) : QProgressDialog(parent), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("startWaitBox"));
    // Setting the modality rebuilds the window flags, so it comes first.
    setWindowModality(Qt::NonModal);
    setWindowTitle(QCoreApplication::translate("QObject", "XEL Dozidez"));
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
                   & ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
    m_text->setObjectName(QStringLiteral("startWaitText"));
    m_text->setTextFormat(Qt::PlainText); // the names are shown as written
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(m_text->fontMetrics().averageCharWidth() * 60);
    setLabel(m_text);
    auto *quit = new QPushButton(tr("Quit"), this);
    quit->setObjectName(QStringLiteral("startWaitQuit"));
    setCancelButton(quit);
    setRange(0, 0); // no end to show: it ends when the other program lets go
    setMinimumDuration(0);
    setAutoClose(false);
    setAutoReset(false);
}

QString StartWaitBox::text(const QString &holder, const QString &fileName)
{
    return tr("Another program has the database \"%1\" open: %2.\nXEL Dozidez reads nothing of the file while "
              "another program has it open, and starts by itself once that program has closed it. Close that "
              "program, or press Quit to end the start; nothing has been changed.")
        .arg(fileName, holder);
}

void StartWaitBox::showHolder(const QString &holder, const QString &fileName)
{
    const QString said = text(holder, fileName);
    if (m_text->text() != said) {
        m_text->setText(said);
        setAccessibleDescription(said); // a screen reader reads the box by its title and its text
    }
    if (!isVisible())
        show();
}

void StartWaitBox::reject()
{
    // Escape does not close it: Quit does, and ends the start.
}

void StartWaitBox::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
