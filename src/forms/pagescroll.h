#pragma once

#include <QScrollArea>

// A page of a window that scrolls up and down when the window is too low for
// it, never sideways. Its least width is what its contents need, so the layouts
// around it give it that width (or the window scrolls as a whole): nothing on
// the page is ever hidden beyond its right edge.
class PageScroll : public QScrollArea
{
    Q_OBJECT
public:
    explicit PageScroll(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool viewportEvent(QEvent *event) override;
};
