#include "history/logviewdelegate.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QList>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

#include "forms/plaintooltip.h"
#include "history/loglistmodel.h"

namespace {

const QChar ellipsis(0x2026);
// Room left after the end of a line, so that its last letter is not on the edge.
constexpr int trailingRoom = 4;

// One of the three parts of a line, where it is drawn.
struct Piece
{
    QString text;
    bool bold = false;
    QColor colour;
    int x = 0;
    int width = 0;
};

// A line is one line: line breaks in a text (a database error under its
// message) are drawn as blanks.
QString oneLine(const QString &text) { return LogListModel::oneLine(text); }

QFont boldOf(const QFont &font)
{
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    return bold;
}

// The three parts from `left` on: the time in the font, source and text in its
// bold weight, each after the one before it as wide as in bold and 2 pixels.
QList<Piece> layoutLine(const QFont &font, const QModelIndex &index, int left)
{
    const QFontMetrics normal(font);
    const QFontMetrics bold(boldOf(font));
    const QString time = oneLine(index.data(LogListModel::TimeRole).toString());
    const QString source = oneLine(index.data(LogListModel::SourceRole).toString());
    const QString text = oneLine(index.data(LogListModel::TextRole).toString());
    QList<Piece> pieces;
    pieces.append(Piece{time, false, QColor(123, 89, 239), left, normal.horizontalAdvance(time)});
    int x = left + bold.horizontalAdvance(time) + 2;
    pieces.append(Piece{source, true, QColor(Qt::black), x, bold.horizontalAdvance(source)});
    x += bold.horizontalAdvance(source) + 2;
    const int level = index.data(LogListModel::LevelRole).toInt();
    pieces.append(Piece{text, true, LogViewDelegate::levelColor(level), x, bold.horizontalAdvance(text)});
    return pieces;
}

// Where the line of `index` ends, from 0, as layoutLine places its parts: each
// part is as wide as in bold (the time is drawn narrower, in the plain weight).
int lineEndIn(const QFontMetrics &bold, const QModelIndex &index)
{
    return bold.horizontalAdvance(oneLine(index.data(LogListModel::TimeRole).toString())) + 2
           + bold.horizontalAdvance(oneLine(index.data(LogListModel::SourceRole).toString())) + 2
           + bold.horizontalAdvance(oneLine(index.data(LogListModel::TextRole).toString()));
}

int lineEnd(const QList<Piece> &pieces)
{
    return pieces.isEmpty() ? 0 : pieces.constLast().x + pieces.constLast().width;
}

// The columns of `option`'s rectangle that are on show: within its view's
// viewport where it has one.
void shownColumns(const QStyleOptionViewItem &option, int *left, int *right)
{
    *left = option.rect.left();
    *right = option.rect.right();
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget)) {
        *left = qMax(*left, 0);
        *right = qMin(*right, view->viewport()->width() - 1);
    }
}

// The longest start of `text` that, followed by "…", takes at most `room`
// pixels; false where not even "…" fits.
bool elideInto(Piece *piece, int room, const QFontMetrics &fm)
{
    if (room < fm.horizontalAdvance(ellipsis))
        return false;
    const QString elided = fm.elidedText(piece->text, Qt::ElideRight, room);
    if (elided != piece->text && !elided.isEmpty()) {
        piece->text = elided;
    } else {
        // It fits whole, but the next one has no room for its "…": this one ends in it.
        qsizetype n = piece->text.size();
        QString cut;
        do {
            --n;
            if (n > 0 && piece->text.at(n - 1).isHighSurrogate())
                continue;
            cut = piece->text.left(n) + ellipsis;
        } while (n > 0 && fm.horizontalAdvance(cut) > room);
        piece->text = n > 0 ? cut : QString(ellipsis);
    }
    piece->width = fm.horizontalAdvance(piece->text);
    return true;
}

// The pieces as drawn: those past the right edge of what is on show left out,
// the one across it cut with "…" (or the one before it, where the edge leaves
// no room for "…" after it).
QList<Piece> shownPieces(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    QList<Piece> pieces = layoutLine(option.font, index, option.rect.left());
    int left = 0;
    int right = 0;
    shownColumns(option, &left, &right);
    const int end = right + 1;
    const QFontMetrics normal(option.font);
    const QFontMetrics bold(boldOf(option.font));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (pieces.at(i).x + pieces.at(i).width <= end)
            continue;
        qsizetype j = i;
        while (j >= 0 && !elideInto(&pieces[j], end - pieces.at(j).x, pieces.at(j).bold ? bold : normal))
            --j;
        if (j >= 0)
            pieces.erase(pieces.begin() + j + 1, pieces.end());
        break;
    }
    return pieces;
}

} // namespace

LogViewDelegate::LogViewDelegate(QObject *parent) : QStyledItemDelegate(parent) {}

QColor LogViewDelegate::levelColor(int level)
{
    switch (level) {
    case 0: return QColor(255, 0, 0);
    case 1: return QColor(204, 102, 0);
    case 2: return QColor(24, 162, 99);
    default: return QColor(Qt::black);
    }
}

QString LogViewDelegate::wholeText(const QModelIndex &index)
{
    return index.data(LogListModel::TimeRole).toString() + index.data(LogListModel::SourceRole).toString()
           + index.data(LogListModel::TextRole).toString();
}

QString LogViewDelegate::shownText(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    QString shown;
    for (const Piece &piece : shownPieces(option, index))
        shown += piece.text;
    return shown;
}

bool LogViewDelegate::isCut(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    int left = 0;
    int right = 0;
    shownColumns(option, &left, &right);
    return option.rect.left() < left || lineEnd(layoutLine(option.font, index, option.rect.left())) > right + 1;
}

int LogViewDelegate::lineWidth(const QFont &font, const QModelIndex &index)
{
    return lineEndIn(QFontMetrics(boldOf(font)), index);
}

void LogViewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    if (!index.isValid())
        return;
    // The row's background, selection and focus frame first (its display text
    // is empty), the line over them.
    QStyledItemDelegate::paint(painter, option, index);

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    const QColor selectedText = option.palette.color(group, QPalette::HighlightedText);
    const QFont bold = boldOf(option.font);
    painter->save();
    painter->setClipRect(option.rect);
    for (const Piece &piece : shownPieces(option, index)) {
        painter->setFont(piece.bold ? bold : option.font);
        painter->setPen(selected ? selectedText : piece.colour);
        const QRect where(piece.x, option.rect.top(), qMax(0, option.rect.right() - piece.x + 1), option.rect.height());
        painter->drawText(where, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, piece.text);
    }
    painter->restore();
}

QSize LogViewDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QSize base = QStyledItemDelegate::sizeHint(option, index);
    watch(index.model(), option.font);
    const int height = qMax(base.height(), QFontMetrics(boldOf(option.font)).height());
    return QSize(qMax(base.width(), m_widest + trailingRoom), height);
}

bool LogViewDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                const QModelIndex &index)
{
    if (!event || !view || event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    if (isCut(option, index)) {
        QToolTip::showText(event->globalPos(), plainToolTip(wholeText(index)), view->viewport(), option.rect);
        return true;
    }
    QToolTip::hideText();
    event->ignore();
    return false;
}

void LogViewDelegate::watch(const QAbstractItemModel *model, const QFont &font) const
{
    if (model != m_model) {
        if (m_model)
            disconnect(m_model, nullptr, this, nullptr);
        m_model = model;
        m_font = font;
        m_widest = 0;
        if (!model)
            return;
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &parent, int first, int last) {
            if (!parent.isValid())
                measure(first, last);
        });
        // Rows dropped at the front leave the widest as it was: the list stays
        // as wide as it was until it is emptied.
        connect(model, &QAbstractItemModel::modelReset, this, [this] { m_widest = 0; });
        measure(0, model->rowCount() - 1);
        return;
    }
    if (font != m_font) {
        m_font = font;
        m_widest = 0;
        measure(0, model->rowCount() - 1);
    }
}

void LogViewDelegate::measure(int first, int last) const
{
    if (!m_model)
        return;
    const QFontMetrics bold(boldOf(m_font));
    for (int row = first; row <= last; ++row)
        m_widest = qMax(m_widest, lineEndIn(bold, m_model->index(row, 0)));
}
