#include "forms/datefields.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFontMetrics>
#include <QLocale>
#include <QObject>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>
#include <QVariant>

namespace DateFields {

namespace {

// The least width the field was designed with, before fitWidth raised it.
const char *const designedWidth = "dateFieldsDesignedWidth";
// The name of the object that keeps a field's width.
const char *const keeperName = "dateFieldsWidthKeeper";

// Fits its field's width again when the field's font, style or locale
// changes (the application's font set anew, a language installed).
class WidthKeeper : public QObject
{
public:
    explicit WidthKeeper(QDateTimeEdit *edit)
        : QObject(edit)
        , m_edit(edit)
    {
        setObjectName(QLatin1String(keeperName));
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_edit
            && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
                || event->type() == QEvent::LocaleChange))
            fitWidth(m_edit);
        return QObject::eventFilter(watched, event);
    }

private:
    QDateTimeEdit *m_edit;
};

// The widest of the digits in `fm`.
QChar widestDigit(const QFontMetrics &fm)
{
    QChar widest = QLatin1Char('0');
    for (char c = '1'; c <= '9'; ++c)
        if (fm.horizontalAdvance(QLatin1Char(c)) > fm.horizontalAdvance(widest))
            widest = QLatin1Char(c);
    return widest;
}

} // namespace

QString dateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // "yy" alone (not part of "yyyy") becomes "yyyy".
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(twoDigitYear, QStringLiteral("yyyy"));
    return format;
}

void localise(QDateTimeEdit *edit)
{
    if (!edit)
        return;
    const QLocale locale;
    edit->setLocale(locale);
    const QDateTimeEdit::Sections sections = edit->displayedSections();
    const bool date = sections & QDateTimeEdit::DateSections_Mask;
    const bool time = sections & QDateTimeEdit::TimeSections_Mask;
    if (date)
        edit->setDisplayFormat(time ? dateFormat(locale) + QStringLiteral(" HH:mm:ss") : dateFormat(locale));
    if (edit->calendarPopup())
        localise(edit->calendarWidget());
    if (!edit->findChild<QObject *>(QLatin1String(keeperName), Qt::FindDirectChildrenOnly))
        new WidthKeeper(edit);
    fitWidth(edit);
}

int widestTextWidth(const QDateTimeEdit *edit)
{
    // Every month (a name in some formats) on every weekday, in the morning
    // and in the afternoon, each day and hour of two digits; every digit then
    // drawn as the widest one, whatever the date.
    const QFontMetrics fm = edit->fontMetrics();
    const QChar digit = widestDigit(fm);
    const QString format = edit->displayFormat();
    const QLocale locale = edit->locale();
    int widest = 0;
    for (int month = 1; month <= 12; ++month)
        for (int day = 22; day <= 28; ++day)
            for (const QTime &time : {QTime(10, 58, 58), QTime(22, 58, 58)}) {
                QString text = locale.toString(QDateTime(QDate(2026, month, day), time), format);
                for (QChar &c : text)
                    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                        c = digit;
                widest = qMax(widest, fm.horizontalAdvance(text));
            }
    // As the toolkit sizes a field for its texts: a blank after the text and
    // two pixels for the cursor, then the frame (and the buttons, or the
    // pop-up's arrow) around them. (Only the width is wanted here.)
    const QSize contents(widest + fm.horizontalAdvance(QLatin1Char(' ')) + 2, fm.height());
    if (edit->calendarPopup()) {
        QStyleOptionComboBox opt;
        return edit->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, contents, edit).width();
    }
    QStyleOptionSpinBox opt;
    opt.initFrom(edit);
    opt.buttonSymbols = edit->buttonSymbols();
    opt.frame = edit->hasFrame();
    opt.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField;
    if (edit->buttonSymbols() != QAbstractSpinBox::NoButtons)
        opt.subControls |= QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    return edit->style()->sizeFromContents(QStyle::CT_SpinBox, &opt, contents, edit).width();
}

void fitWidth(QDateTimeEdit *edit)
{
    if (!edit)
        return;
    QVariant designed = edit->property(designedWidth);
    if (!designed.isValid()) {
        designed = edit->minimumWidth();
        edit->setProperty(designedWidth, designed);
    }
    const int width = qMax(designed.toInt(), widestTextWidth(edit));
    if (width != edit->minimumWidth())
        edit->setMinimumWidth(width);
}

void localise(QCalendarWidget *calendar)
{
    if (calendar)
        calendar->setLocale(QLocale());
}

} // namespace DateFields
