#pragma once

#include <QColor>
#include <QWidget>

// The lamp of the gateway window: one filled rectangle in its colour, white when new.
class Indicator : public QWidget
{
    Q_OBJECT
public:
    explicit Indicator(QWidget *parent = nullptr);
    ~Indicator() override;

    QColor color() const { return m_color; }

public slots:
    // Repaints (deferred) only when the colour really changes.
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
