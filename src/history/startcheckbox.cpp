#include "history/startcheckbox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>

StartCheckBox::StartCheckBox(QWidget *parent) : QProgressDialog(parent), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("startCheckBox"));
    // Setting the modality rebuilds the window flags, so it comes first.
    setWindowModality(Qt::NonModal);
    setWindowTitle(QCoreApplication::translate("QObject", "XEL Dozidez"));
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
                   & ~(Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint));
    m_text->setObjectName(QStringLiteral("startCheckText"));
    m_text->setTextFormat(Qt::PlainText); // the file's name is shown as written
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(m_text->fontMetrics().averageCharWidth() * 60);
    setLabel(m_text);
    setCancelButton(nullptr);
    setRange(0, 100);
    setMinimumDuration(0);
    setAutoClose(false);
    setAutoReset(false);
}

QString StartCheckBox::text(CheckProgress::Reason reason)
{
    QString why;
    switch (reason) {
    case CheckProgress::NothingProvesTheLog:
        why = tr("Nothing proves that the write-ahead log beside the file belongs to it: the file is read whole "
                 "with it before anything is written into it.");
        break;
    case CheckProgress::FoundDamagedBefore:
        why = tr("The last run found the file damaged: it is checked whole before it is used, and put aside for "
                 "repair if it is damaged.");
        break;
    }
    return tr("XEL Dozidez is checking its database file before it starts.") + QLatin1Char('\n') + why;
}

void StartCheckBox::showProgress(int percent, CheckProgress::Reason reason)
{
    const QString said = text(reason);
    if (m_text->text() != said) {
        m_text->setText(said);
        setAccessibleDescription(said); // a screen reader reads the box by its title and its text
    }
    setValue(qBound(0, percent, 100));
    if (!isVisible())
        show();
}

void StartCheckBox::reject()
{
    // Escape does not close it: the start goes on with the check.
}

void StartCheckBox::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
