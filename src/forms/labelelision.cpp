/*
 * An event filter owned by its label paints the first line of the label's text, elided at the
 * right, in place of the label's own drawing, and shows the whole text as a tooltip where it is
 * cut. install() marks the label with a property, so a second call does nothing. It also sets the
 * horizontal size policy to Ignored, so the text asks for no width.
 */
#include "forms/labelelision.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace {
const char kProperty[] = "dozLabelElision";

// The width left for text is the contents less twice the margin and a positive indent, never below
// zero: 100 pixels with margin 4 and indent 6 leave 86.
int textWidth(const QLabel *label)
{
    return qMax(0, label->contentsRect().width() - 2 * label->margin() - qMax(0, label->indent()));
}
} // namespace

LabelElision::LabelElision(QLabel *label) : QObject(label) {}

void LabelElision::install(QLabel *label)
{
    if (!label || installedOn(label))
        return;
    auto *elision = new LabelElision(label);
    label->setProperty(kProperty, true);
    label->installEventFilter(elision);
    QSizePolicy policy = label->sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    label->setSizePolicy(policy);
}

bool LabelElision::installedOn(const QLabel *label)
{
    return label && label->property(kProperty).toBool();
}

QString LabelElision::shownText(const QLabel *label)
{
    // With no line break, indexOf gives -1 and left(-1) keeps the whole text.
    const QString text = label->text();
    // A line break ends the line shown.
    const QString line = text.left(text.indexOf(QLatin1Char('\n')));
    return label->fontMetrics().elidedText(line, Qt::ElideRight, textWidth(label));
}

bool LabelElision::eventFilter(QObject *watched, QEvent *event)
{
    auto *label = qobject_cast<QLabel *>(watched);
    if (!label)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Paint) {
        QPainter painter(label);
        const QRect area = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                           -label->margin());
        label->style()->drawItemText(&painter, area,
                                     int(QStyle::visualAlignment(label->layoutDirection(), label->alignment())),
                                     label->palette(), label->isEnabled(), shownText(label),
                                     label->foregroundRole());
        // Returning true stops the label's own painting after the elided text is drawn.
        return true;
    }
    if (event->type() == QEvent::ToolTip) {
        // The whole text where it is cut; the label's own tooltip otherwise.
        if (shownText(label) != label->text() && label->toolTip().isEmpty()) {
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), label->text(), label);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
