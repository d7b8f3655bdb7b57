/*
 * Escapes text that Qt would take for markup, so a tooltip shows it literally.
 */
#include "forms/plaintooltip.h"

#include <QTextDocument>

QString plainToolTip(const QString &text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}
