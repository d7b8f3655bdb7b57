/*
 * A plain widget that fills its whole area with one colour inside a thin grey border.
 */
#include "gateway/indicator.h"

#include <QPainter>
#include <QPen>

Indicator::Indicator(QWidget *parent) : QWidget(parent), m_color(Qt::white) {}

Indicator::~Indicator() = default;

void Indicator::setColor(const QColor &color)
{
    // An equal colour schedules no repaint; update() defers one otherwise.
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void Indicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(QBrush(m_color, Qt::SolidPattern));
    painter.setPen(QPen(QBrush(Qt::darkGray), 0.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(QRectF(0, 0, width(), height()));
}
