// Draws the station's icons. Every picture is made here from plain shapes, so
// the set is ours and consistent; the PNG files next to this folder are its
// output and are committed. Build and run (any Qt 6 with Gui):
//   g++ -std=c++17 -fPIC makeicons.cpp $(pkg-config --cflags --libs Qt6Gui) -o /tmp/makeicons
//   QT_QPA_PLATFORM=offscreen /tmp/makeicons ..
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <functional>

namespace {

// Outlines use either ink or a darker shade of their fill, so a single colour argument gives an
// icon both its border and its body.
const QColor ink(40, 48, 60);
const QColor green(46, 160, 67);
const QColor red(214, 48, 49);
const QColor blue(41, 121, 210);
const QColor grey(140, 146, 156);
const QColor amber(240, 176, 32);
const QColor folderYellow(246, 196, 72);

// Every picture is drawn on a 40 x 40 canvas and scaled to the file's size.
using Painter = std::function<void(QPainter &)>;

// Round caps and joins keep line ends and corners soft when the 40-unit drawing is scaled down to
// 32 or 16 pixels.
QPen pen(const QColor &c, qreal w)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A tabbed folder in the 40-unit canvas: the path runs from the tab at the top left across to the
// body's right edge, then a lighter rectangle forms the front flap.
void folder(QPainter &p, const QColor &fill)
{
    QPainterPath path;
    path.moveTo(4, 10);
    path.lineTo(15, 10);
    path.lineTo(18, 13);
    path.lineTo(36, 13);
    path.lineTo(36, 33);
    path.lineTo(4, 33);
    path.closeSubpath();
    // darker(150) divides the fill's brightness by 1.5, giving a border that matches whatever fill
    // the caller passes.
    p.setPen(pen(fill.darker(150), 2));
    p.setBrush(fill);
    p.drawPath(path);
    // Drawn after the path with the same pen, the flap covers the body from y 17 to 33, so the
    // back shows only as a 4-unit strip below the tab.
    p.setBrush(fill.lighter(115));
    p.drawRect(QRectF(4, 17, 32, 16));
}

// A 32 by 22 screen on a short neck and base; only the screen takes the caller's colour, while
// frame, neck and base stay ink.
void monitor(QPainter &p, const QColor &screen)
{
    p.setPen(pen(ink, 2));
    p.setBrush(screen);
    p.drawRoundedRect(QRectF(4, 6, 32, 22), 2, 2);
    p.setBrush(ink);
    p.drawRect(QRectF(17, 28, 6, 4));
    p.drawRoundedRect(QRectF(11, 32, 18, 3), 1, 1);
}

// A 17-unit disc from 22 to 39 on both axes, centred at (30.5, 28.5), which is why the plus and
// cross badges below use that centre; the white rim separates it from the picture beneath.
void badge(QPainter &p, const QColor &c)
{
    p.setPen(pen(Qt::white, 1.5));
    p.setBrush(c);
    p.drawEllipse(QRectF(22, 20, 17, 17));
}

// Two strokes of length 2r through c; round caps make each end stick out by another half width,
// 1.5 units at the default width of 3.
void plus(QPainter &p, QPointF c, qreal r, const QColor &col, qreal w = 3)
{
    p.setPen(pen(col, w));
    p.drawLine(c + QPointF(-r, 0), c + QPointF(r, 0));
    p.drawLine(c + QPointF(0, -r), c + QPointF(0, r));
}

// Diagonals from c-(r,r) to c+(r,r) and from c+(-r,r) to c+(r,-r), so the cross spans 2r on each
// axis.
void cross(QPainter &p, QPointF c, qreal r, const QColor &col, qreal w = 3)
{
    p.setPen(pen(col, w));
    p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
    p.drawLine(c + QPointF(-r, r), c + QPointF(r, -r));
}

// The tick uses fixed canvas coordinates, so it lines up only with shapes centred near (20, 20),
// such as circle() and shield().
void check(QPainter &p, const QColor &col, qreal w = 4)
{
    p.setPen(pen(col, w));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF{QPointF(11, 21), QPointF(18, 28), QPointF(30, 13)});
}

// A 30-unit disc centred at (20, 20) with a 5-unit margin and a border slightly darker than the
// fill.
void circle(QPainter &p, const QColor &fill)
{
    p.setPen(pen(fill.darker(140), 2));
    p.setBrush(fill);
    p.drawEllipse(QRectF(5, 5, 30, 30));
}

// Text is centred in box, which defaults to the whole canvas; px is in canvas units, so 24 on a
// 32-pixel icon renders at 24 × 32 / 40 = 19.2 pixels.
void letter(QPainter &p, const QString &text, const QColor &col, int px, QRectF box = QRectF(0, 0, 40, 40))
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(true);
    p.setFont(f);
    p.setPen(col);
    p.drawText(box, Qt::AlignCenter, text);
}

// The body is a rounded box and the receiver a closed arch path above it; a 3 by 2 grid of white
// dots is then drawn over the body.
void handset(QPainter &p, const QColor &col)
{
    p.setPen(pen(col.darker(140), 2));
    p.setBrush(col);
    p.drawRoundedRect(QRectF(6, 18, 28, 16), 3, 3);
    QPainterPath h;
    h.moveTo(5, 14);
    h.cubicTo(8, 5, 32, 5, 35, 14);
    h.lineTo(29, 16);
    h.lineTo(27, 12);
    h.cubicTo(22, 10, 18, 10, 13, 12);
    h.lineTo(11, 16);
    h.closeSubpath();
    p.drawPath(h);
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    // Columns step 6 units from x 12 and rows step 6 from y 22, so the dots reach x 27.5 and y
    // 31.5, inside the body's 6..34 by 18..34.
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            p.drawEllipse(QRectF(12 + c * 6, 22 + r * 6, 3.5, 3.5));
}

// Only the cone is drawn here; callers add arcs or a cross in the free space right of x 21.
void speaker(QPainter &p)
{
    p.setPen(pen(ink, 2));
    p.setBrush(grey.lighter(130));
    p.drawPolygon(QPolygonF{QPointF(5, 15), QPointF(12, 15), QPointF(21, 7), QPointF(21, 33), QPointF(12, 25),
                            QPointF(5, 25)});
}

// Walks 16 arc steps of pi/8; even steps lie on radius r and odd steps on 0.78 r, so the radial
// joins between them form eight flat-topped teeth.
void gear(QPainter &p, QPointF c, qreal r, const QColor &col)
{
    QPainterPath path;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal a0 = M_PI * i / teeth;
        const qreal a1 = M_PI * (i + 1) / teeth;
        // For r 17 the tooth tips sit at 17 units and the roots at 13.26.
        const qreal rr = (i % 2) ? r * 0.78 : r;
        const QPointF p0 = c + QPointF(std::cos(a0), std::sin(a0)) * rr;
        const QPointF p1 = c + QPointF(std::cos(a1), std::sin(a1)) * rr;
        // The first point starts the path; every later point joins from the previous chord's end,
        // and where the radius changes that join is a tooth's side.
        if (i == 0)
            path.moveTo(p0);
        else
            path.lineTo(p0);
        path.lineTo(p1);
    }
    path.closeSubpath();
    // The hub, radius 0.32 r, is a second subpath; OddEvenFill leaves it as a hole instead of
    // filling it.
    path.addEllipse(c, r * 0.32, r * 0.32);
    path.setFillRule(Qt::OddEvenFill);
    p.setPen(pen(col.darker(140), 1.5));
    p.setBrush(col);
    p.drawPath(path);
}

// A block arrow pointing up with its tip at (20, 5); for down, every point's y becomes 40 - y,
// which puts the tip at (20, 35).
void arrow(QPainter &p, bool up, const QColor &col)
{
    p.setPen(pen(col.darker(130), 2));
    p.setBrush(col);
    QPolygonF a{QPointF(20, 5), QPointF(34, 20), QPointF(25, 20), QPointF(25, 35), QPointF(15, 35), QPointF(15, 20),
                QPointF(6, 20)};
    if (!up)
        for (QPointF &pt : a)
            pt.setY(40 - pt.y());
    p.drawPolygon(a);
}

// Tube first, then the bulb over its lower end; the thick column, drawn last, runs down to y 26
// and so crosses the bulb's top outline at y 24.
void thermometer(QPainter &p, const QColor &col)
{
    p.setPen(pen(ink, 2.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(16, 4, 8, 24), 4, 4);
    p.setBrush(col);
    p.drawEllipse(QRectF(12, 24, 16, 14));
    p.setPen(pen(col, 4));
    p.drawLine(QPointF(20, 12), QPointF(20, 26));
}

// The outline is symmetric about x 20, with one cubic down each side to the point at (20, 37); the
// white tick inside comes from check().
void shield(QPainter &p)
{
    QPainterPath s;
    s.moveTo(20, 3);
    s.lineTo(35, 9);
    s.cubicTo(35, 24, 29, 32, 20, 37);
    s.cubicTo(11, 32, 5, 24, 5, 9);
    s.closeSubpath();
    p.setPen(pen(blue.darker(140), 2.5));
    p.setBrush(blue);
    p.drawPath(s);
    check(p, Qt::white, 4);
}

// Four cubic segments run from the tip at (20, 3) around a rounded bottom that reaches y 38,
// mirrored about x 20.
void drop(QPainter &p)
{
    QPainterPath d;
    d.moveTo(20, 3);
    d.cubicTo(27, 14, 33, 20, 33, 26);
    d.cubicTo(33, 34, 27, 38, 20, 38);
    d.cubicTo(13, 38, 7, 34, 7, 26);
    d.cubicTo(7, 20, 13, 14, 20, 3);
    p.setPen(pen(blue.darker(140), 2.5));
    p.setBrush(QColor(90, 170, 240));
    p.drawPath(d);
}

void waves(QPainter &p, const QColor &col, qreal top)
{
    p.setPen(pen(col, 3.5));
    p.setBrush(Qt::NoBrush);
    for (int row = 0; row < 3; ++row) {
        QPainterPath w;
        const qreal y = top + row * 9;
        w.moveTo(3, y);
        for (int k = 0; k < 4; ++k)
            w.quadTo(3 + k * 9 + 4.5, y + ((k % 2) ? 4 : -4), 3 + (k + 1) * 9, y);
        p.drawPath(w);
    }
}

// A case with two terminals; the plus and the minus are both 8 units long at y 23 (plus from x 7
// to 15, minus from 25 to 33).
void battery(QPainter &p)
{
    p.setPen(pen(ink, 2.5));
    p.setBrush(QColor(70, 78, 90));
    p.drawRoundedRect(QRectF(3, 11, 34, 24), 2, 2);
    p.setBrush(ink);
    p.drawRect(QRectF(8, 7, 6, 4));
    p.drawRect(QRectF(26, 7, 6, 4));
    plus(p, QPointF(11, 23), 4, Qt::white, 2.5);
    p.setPen(pen(Qt::white, 2.5));
    p.drawLine(QPointF(25, 23), QPointF(33, 23));
}

// A six-point zigzag polygon from the top at (24, 2) down to the tip at (14, 38).
void bolt(QPainter &p, const QColor &col)
{
    p.setPen(pen(col.darker(150), 2));
    p.setBrush(col);
    p.drawPolygon(QPolygonF{QPointF(24, 2), QPointF(8, 22), QPointF(18, 22), QPointF(14, 38), QPointF(32, 16),
                            QPointF(21, 16)});
}

// A head circle above a body made of two cubics that meet at (20, 19) and close along y 37.
void person(QPainter &p)
{
    p.setPen(pen(ink, 2));
    p.setBrush(QColor(120, 100, 200));
    p.drawEllipse(QRectF(13, 3, 14, 14));
    QPainterPath b;
    b.moveTo(5, 37);
    b.cubicTo(5, 24, 12, 19, 20, 19);
    b.cubicTo(28, 19, 35, 24, 35, 37);
    b.closeSubpath();
    p.drawPath(b);
}

// A page whose top right corner is cut diagonally from (26, 3) to (33, 10).
void document(QPainter &p)
{
    p.setPen(pen(ink, 2));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF{QPointF(8, 3), QPointF(26, 3), QPointF(33, 10), QPointF(33, 37), QPointF(8, 37)});
}

// count strokes 6 units apart from top, across x 13..28; four lines from top 12 end at y 30, still
// inside the page.
void lines(QPainter &p, qreal top, int count)
{
    p.setPen(pen(grey, 2.5));
    for (int i = 0; i < count; ++i)
        p.drawLine(QPointF(13, top + i * 6), QPointF(28, top + i * 6));
}

void station(QPainter &p, const QColor &col)
{
    p.setPen(pen(col.darker(150), 2));
    p.setBrush(col);
    // A rounded square that fills the canvas apart from a 2-unit margin.
    p.drawRoundedRect(QRectF(2, 2, 36, 36), 7, 7);
    p.setPen(pen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    // Arc angles are in sixteenths of a degree, so these draw 30 to 150 degrees: the upper parts
    // of two rings around (20, 20), above the dot at (20, 25).
    p.drawArc(QRectF(9, 9, 22, 22), 30 * 16, 120 * 16);
    p.drawArc(QRectF(14, 14, 12, 12), 30 * 16, 120 * 16);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(20, 25), 3, 3);
    // The stem runs from the dot down to y 34, inside the square's bottom edge at 38.
    p.drawLine(QPointF(20, 25), QPointF(20, 34));
}

// Renders one icon onto a transparent premultiplied ARGB image, with the painter scaled by size /
// 40 so the 40-unit drawings fill it; at 16 pixels the factor is 0.4.
void save(const QString &dir, const QString &name, int size, const Painter &draw)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.scale(size / 40.0, size / 40.0);
    draw(p);
    // Ending the painter releases the image, so it is complete before it is saved.
    p.end();
    const QString path = dir + QLatin1Char('/') + name;
    // The extension picks the writer: names ending in .ico are written as ICO, all others as PNG.
    const char *format = name.endsWith(QLatin1String(".ico")) ? "ICO" : "PNG";
    // A failed write stops the run through qFatal, so an incomplete icon set never ends in a
    // normal exit.
    if (!img.save(path, format))
        qFatal("cannot write %s", qPrintable(path));
}

} // namespace

int main(int argc, char **argv)
{
    // Fonts and text drawing require a gui application object, even when nothing is shown.
    QGuiApplication app(argc, argv);
    // The output folder is the first argument, decoded from the local 8-bit encoding; without one,
    // the current directory is used.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    // Each helper fixes the pixel size for a group: 40 for the tree and tool bar, 16 for column
    // marks, 32 for window and dialog images.
    const auto s40 = [&](const char *name, const Painter &d) { save(dir, QString::fromUtf8(name), 40, d); };
    const auto s16 = [&](const char *name, const Painter &d) { save(dir, QString::fromUtf8(name), 16, d); };
    const auto s32 = [&](const char *name, const Painter &d) { save(dir, QString::fromUtf8(name), 32, d); };

    // Objects and devices of the tree.
    s40("icons8-папка-40.png", [](QPainter &p) { folder(p, folderYellow); });
    // The mark is centred in the flap's box, x 4..36 and y 15..33, not in the whole canvas.
    s40("icons8-папка-аларм-40.png", [](QPainter &p) { folder(p, red.lighter(120)); letter(p, QStringLiteral("!"), Qt::white, 18, QRectF(4, 15, 32, 18)); });
    // The plus is centred on the badge at (30.5, 28.5), so it sits inside the green disc.
    s40("icons8-папка-добавить-40.png", [](QPainter &p) { folder(p, folderYellow); badge(p, green); plus(p, QPointF(30.5, 28.5), 4.5, Qt::white); });
    s40("icons8-монитор_green-40.png", [](QPainter &p) { monitor(p, green); });
    s40("icons8-монитор_red-40.png", [](QPainter &p) { monitor(p, red); });
    s40("icons8-monitor_grey-40.png", [](QPainter &p) { monitor(p, grey); });
    // The cross is centred on the screen, which spans 4..36 by 6..28 and so has its middle at (20,
    // 17).
    s40("icons8-monitor_red_x-40.png", [](QPainter &p) { monitor(p, red); cross(p, QPointF(20, 17), 6, Qt::white, 3.5); });
    s40("icons8-монитор_плюс-40.png", [](QPainter &p) { monitor(p, blue.lighter(130)); badge(p, green); plus(p, QPointF(30.5, 28.5), 4.5, Qt::white); });

    // Tool bar.
    s40("icons8-редактировать-свойство-40.png", [](QPainter &p) {
        document(p);
        lines(p, 12, 2);
        p.setPen(pen(ink, 1.5));
        p.setBrush(amber);
        // A slanted amber polygon from (16, 34) up to (38, 17), drawn over the page's lower right.
        p.drawPolygon(QPolygonF{QPointF(16, 34), QPointF(18, 27), QPointF(33, 12), QPointF(38, 17), QPointF(23, 32)});
    });
    // The same page and lines as above, with the red badge and cross instead of the slanted
    // stroke.
    s40("icons8-удалить-свойство-40.png", [](QPainter &p) { document(p); lines(p, 12, 2); badge(p, red); cross(p, QPointF(30.5, 28.5), 3.5, Qt::white); });
    s40("icons8-древовидная-структура-40.png", [](QPainter &p) {
        // Connector lines come first and the three boxes are drawn over their ends, which hides
        // the joints.
        p.setPen(pen(ink, 2));
        p.drawLine(QPointF(20, 12), QPointF(20, 20));
        p.drawLine(QPointF(9, 20), QPointF(31, 20));
        p.drawLine(QPointF(9, 20), QPointF(9, 27));
        p.drawLine(QPointF(31, 20), QPointF(31, 27));
        p.setBrush(blue);
        p.drawRoundedRect(QRectF(13, 3, 14, 10), 2, 2);
        p.setBrush(green);
        p.drawRoundedRect(QRectF(2, 27, 14, 10), 2, 2);
        p.drawRoundedRect(QRectF(24, 27, 14, 10), 2, 2);
    });
    s40("icons8-подтвердить-40.png", [](QPainter &p) { circle(p, green); check(p, Qt::white); });
    s40("icons8-офисный-телефон-зеленый-40.png", [](QPainter &p) { handset(p, green); });
    s40("icons8-офисный-телефон-синий-40.png", [](QPainter &p) { handset(p, blue); });
    s40("icons8-громкий-звук-40.png", [](QPainter &p) {
        speaker(p);
        p.setPen(pen(ink, 2.5));
        p.setBrush(Qt::NoBrush);
        // Both arcs span -60 to +60 degrees, opening to the right of the cone; the two box sizes
        // make them nested.
        p.drawArc(QRectF(16, 12, 12, 16), -60 * 16, 120 * 16);
        p.drawArc(QRectF(14, 6, 22, 28), -60 * 16, 120 * 16);
    });
    // The red cross sits at x 30, clear of the cone, which ends at x 21.
    s40("icons8-выключить-звук-40.png", [](QPainter &p) { speaker(p); cross(p, QPointF(30, 20), 5, red, 3.5); });
    s40("icons8-about-40.png", [](QPainter &p) { circle(p, blue); letter(p, QStringLiteral("i"), Qt::white, 24); });
    s40("icons8-история_1-40.png", [](QPainter &p) {
        p.setPen(pen(ink, 2.5));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(6, 6, 28, 28));
        p.drawLine(QPointF(20, 20), QPointF(20, 11));
        p.drawLine(QPointF(20, 20), QPointF(27, 23));
        p.setPen(pen(blue, 3));
        p.setBrush(Qt::NoBrush);
        // A 200-degree arc from 100 degrees, counter-clockwise as Qt counts, around the clock
        // face; the triangle drawn next sits at its start near the top left.
        p.drawArc(QRectF(2, 2, 36, 36), 100 * 16, 200 * 16);
        p.setBrush(blue);
        p.drawPolygon(QPolygonF{QPointF(2, 8), QPointF(10, 8), QPointF(5, 15)});
    });
    s40("icons8-настройки-40.png", [](QPainter &p) { gear(p, QPointF(20, 20), 17, grey); });
    s40("icons8-выход-40.png", [](QPainter &p) {
        p.setPen(pen(ink, 2.5));
        p.setBrush(QColor(180, 130, 80));
        // A brown rectangle; the red arrow drawn next leaves its right side, with a shaft from x
        // 17 to 35 and a head reaching x 36.
        p.drawRect(QRectF(5, 4, 18, 32));
        p.setPen(pen(red, 4));
        p.drawLine(QPointF(17, 20), QPointF(35, 20));
        p.drawPolyline(QPolygonF{QPointF(29, 13), QPointF(36, 20), QPointF(29, 27)});
    });
    s40("icons8-deactiv-40.png", [](QPainter &p) {
        // A lighter grey screen with a red ring at the lower right and a slash across the ring
        // from (23, 33) to (35, 21).
        monitor(p, grey.lighter(120));
        p.setPen(pen(red, 3.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(20, 18, 18, 18));
        p.drawLine(QPointF(23, 33), QPointF(35, 21));
    });
    s40("icons8-www-40.png", [](QPainter &p) {
        p.setPen(pen(blue.darker(130), 2));
        p.setBrush(QColor(200, 225, 250));
        // An outer disc, a narrower ellipse through its middle, and three horizontal lines at y
        // 12, 20 and 28.
        p.drawEllipse(QRectF(4, 4, 32, 32));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(13, 4, 14, 32));
        p.drawLine(QPointF(4, 20), QPointF(36, 20));
        p.drawLine(QPointF(7, 12), QPointF(33, 12));
        p.drawLine(QPointF(7, 28), QPointF(33, 28));
    });
    s40("icons8-circle-green-40.png", [](QPainter &p) { circle(p, green); });
    s40("icons8-circle-grey-40.png", [](QPainter &p) { circle(p, grey); });
    s40("icons8-circle-red-40.png", [](QPainter &p) { circle(p, red); });
    s40("icons8-electricity-meter-40.png", [](QPainter &p) {
        p.setPen(pen(ink, 2));
        p.setBrush(Qt::white);
        // A white rounded body with a dark strip near its top; the amber bolt is drawn over both.
        p.drawRoundedRect(QRectF(4, 4, 32, 32), 4, 4);
        p.setBrush(QColor(60, 70, 80));
        p.drawRect(QRectF(9, 9, 22, 8));
        bolt(p, amber);
    });

    // Sensor marks of the tree's columns.
    s16("icon01.png", [](QPainter &p) {
        // At 16 pixels a 4-unit stroke is 1.6 pixels wide, which keeps the half-circle arc, its
        // arrowhead and the base line visible.
        p.setPen(pen(amber.darker(130), 4));
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(6, 8, 28, 28), 0, 180 * 16);
        p.setBrush(amber.darker(130));
        p.drawPolygon(QPolygonF{QPointF(28, 22), QPointF(40, 22), QPointF(34, 32)});
        p.setPen(pen(ink, 4));
        p.drawLine(QPointF(2, 34), QPointF(38, 34));
    });
    s16("shield16.png", [](QPainter &p) { shield(p); });
    s16("extinguisher16.png", [](QPainter &p) {
        p.setPen(pen(red.darker(140), 2));
        p.setBrush(red);
        p.drawRoundedRect(QRectF(11, 10, 16, 28), 5, 5);
        p.setBrush(ink);
        p.drawRect(QRectF(15, 4, 8, 6));
        p.setPen(pen(ink, 3));
        p.drawLine(QPointF(23, 6), QPointF(34, 3));
    });
    // With top 11 the rows fall at 11, 20 and 29, which centres the three lines on y 20.
    s16("flood16.png", [](QPainter &p) { waves(p, blue, 11); });
    s16("user16.png", [](QPainter &p) { person(p); });
    s16("icons8-температура-внутри-16.png", [](QPainter &p) { thermometer(p, red); });
    s16("icons8-влажность-16.png", [](QPainter &p) { drop(p); });
    s16("icons8-автомобильный-аккумулятор-16.png", [](QPainter &p) { battery(p); });
    s16("icons8-электрический-16.png", [](QPainter &p) { bolt(p, amber); });

    // Window and boxes.
    s32("esd.png", [](QPainter &p) { station(p, green); });
    s32("esd1.png", [](QPainter &p) { station(p, red); });
    s32("info.png", [](QPainter &p) { circle(p, blue); letter(p, QStringLiteral("i"), Qt::white, 24); });
    // The same drawing as info.png, written a second time; the .ico name makes save() use the ICO
    // writer.
    s32("info.ico", [](QPainter &p) { circle(p, blue); letter(p, QStringLiteral("i"), Qt::white, 24); });

    // Device forms and dialogs.
    s32("del_32_32.png", [](QPainter &p) { circle(p, red); cross(p, QPointF(20, 20), 7, Qt::white, 4); });
    // Four 13-unit boxes in a 2 by 2 grid 16 units apart, each with a green tick drawn at the same
    // offsets.
    s32("select_all_32_32.png", [](QPainter &p) {
        p.setPen(pen(ink, 2));
        p.setBrush(Qt::white);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                p.drawRect(QRectF(5 + c * 16, 5 + r * 16, 13, 13));
        p.setPen(pen(green, 3));
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                p.drawPolyline(QPolygonF{QPointF(8 + c * 16, 11 + r * 16), QPointF(11 + c * 16, 15 + r * 16),
                                         QPointF(16 + c * 16, 7 + r * 16)});
    });
    // Green up and blue down; arrow() mirrors the same polygon to get the downward one.
    s32("up.png", [](QPainter &p) { arrow(p, true, green); });
    s32("down.png", [](QPainter &p) { arrow(p, false, blue); });
    // A white window with a 7-unit blue strip along its top.
    s32("form.png", [](QPainter &p) {
        p.setPen(pen(ink, 2));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 6, 32, 28));
        p.setBrush(blue);
        p.drawRect(QRectF(4, 6, 32, 7));
    });
    s32("reporting.png", [](QPainter &p) { document(p); lines(p, 12, 4); });
    s32("ico-kdt.png", [](QPainter &p) { thermometer(p, amber.darker(110)); });
    // A white screen with a green polyline whose points all lie inside the screen's 4..36 by
    // 6..28.
    s32("ico-monitoring.png", [](QPainter &p) {
        monitor(p, Qt::white);
        p.setPen(pen(green, 2.5));
        p.drawPolyline(QPolygonF{QPointF(7, 19), QPointF(14, 19), QPointF(17, 11), QPointF(22, 25), QPointF(25, 17),
                                 QPointF(33, 17)});
    });
    s32("ico-setup.png", [](QPainter &p) { gear(p, QPointF(20, 20), 16, blue); });
    // Three bars standing on the base line at y 36, with heights of 14, 24 and 30 units.
    s32("ico-statistic.png", [](QPainter &p) {
        p.setPen(pen(ink, 2));
        p.drawLine(QPointF(4, 36), QPointF(36, 36));
        p.setBrush(blue);
        p.drawRect(QRectF(7, 22, 6, 14));
        p.setBrush(green);
        p.drawRect(QRectF(17, 12, 6, 24));
        p.setBrush(amber);
        p.drawRect(QRectF(27, 6, 6, 30));
    });
    // No event loop is entered; the program ends once the last file has been written.
    return 0;
}
