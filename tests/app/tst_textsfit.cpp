// Every form and dialog of the station, in English, Ukrainian and Russian (the
// catalogs installed the way main installs them, at the application font main
// sets): no label, button, combo box, line edit or calendar heading shows its
// text cut, no date or time field cuts the widest date it can show, no spin
// box its widest value, no widget
// a layout manages is smaller than its least size and no two sibling widgets
// overlap. The history page is checked at the main window's first size and
// maximised, at every font size, too. The device forms are also walked page by page as
// the operator sees them, docked as tabs of the main window at its first size
// and maximised, at every font size the settings dialog offers: nothing lies
// beyond the width the tab area shows, and the XEL-08 form's value fields and
// the gateway form's value labels, filled with the widest texts the forms make
// ("- " where a device sent no value among them), show them whole.
#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QHostAddress>
#include <QScrollBar>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionTitleBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <QTabBar>
#include <QTranslator>
#include <QWizard>

#include <climits>
#include <functional>
#include <initializer_list>
#include <memory>

#include "app/about.h"
#include "forms/calendarclean.h"
#include "app/languagechange.h"
#include "app/mainwindow.h"
#include "forms/settingdialog.h"
#include "app/stationtranslations.h"
#include "gateway/gatewaydecode.h"
#include "gateway/gatewayform.h"
#include "gateway/gatewayrequests.h"
#include "notify/notification.h"
#include "history/devicetab.h"
#include "store/eventlog.h"
#include "history/logviewdelegate.h"
#include "history/startcheckbox.h"
#include "history/startwaitbox.h"
#include "fileguard/otherprograms.h"
#include "store/storecontroller.h"
#include "peerprocess.h"
#include "stationports_test.h"
#include "windowfixture.h"
#include "tree/addeditgat.h"
#include "tree/addobjwizard.h"
#include "tree/cl_addnode.h"
#include "tree/editgat.h"
#include "core/gatewaydesc.h"
#include "xel/acceptconfig.h"
#include "core/xeldesc.h"
#include "xel/xelform.h"
#include "xel/xelform_ui.h"
#include "xel/xellinkframe.h"
#include "xel/xellinksave.h"
#include "xel/xelmeterrun.h"
#include "xel/xelrequests.h"
#include "xel/xelstattext.h"
#include "forms/labelelision.h"
#include "forms/pagescroll.h"
#include "forms/messageboxes.h"

namespace {

QString withoutMnemonic(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

// The width of the widest line as drawn: blanks at a line's end show nothing
// (a label sizes itself without them).
int plainWidth(const QFontMetrics &fm, const QString &text)
{
    int width = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        width = qMax(width, fm.horizontalAdvance(line));
    }
    return width;
}

// The width a label's text takes when drawn in one line (rich text as laid out).
int labelTextWidth(const QLabel *label)
{
    const QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return plainWidth(label->fontMetrics(), text);
    QTextDocument doc;
    doc.setDefaultFont(label->font());
    doc.setDocumentMargin(0);
    doc.setHtml(text);
    return qCeil(doc.idealWidth());
}

QString where(const QWidget *w)
{
    QStringList path;
    for (const QWidget *p = w; p; p = p->parentWidget())
        path.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName());
    return path.join(QLatin1Char('/'));
}

void checkLabel(const QLabel *label, QStringList *faults)
{
    if (label->text().isEmpty() || label->wordWrap() || label->pixmap().cacheKey() != 0)
        return;
    // A label that elides its text shows as much as fits, and the rest as "…".
    const int needed = LabelElision::installedOn(label)
                           ? plainWidth(label->fontMetrics(), LabelElision::shownText(label))
                           : labelTextWidth(label);
    const int available = label->contentsRect().width() - 2 * label->margin() - qMax(0, label->indent());
    if (needed > available)
        *faults << QStringLiteral("%1 \"%2\": %3 px in %4 px").arg(where(label), label->text()).arg(needed).arg(available);
}

void checkButton(QAbstractButton *button, QStringList *faults)
{
    const QString text = withoutMnemonic(button->text());
    if (text.isEmpty())
        return;
    const int iconWidth = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    const int needed = plainWidth(button->fontMetrics(), text) + iconWidth;
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.rect = button->rect();
    opt.text = button->text();
    opt.icon = button->icon();
    opt.iconSize = button->iconSize();
    int available = 0;
    if (auto *tool = qobject_cast<QToolButton *>(button)) {
        // One that shows only its icon has no text to cut; one without an
        // icon shows its text whatever its style.
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return;
        if (tool->sizeHint().width() > tool->width())
            *faults << QStringLiteral("%1 \"%2\": %3 px in %4 px").arg(where(button), text).arg(tool->sizeHint().width()).arg(tool->width());
        return;
    } else if (qobject_cast<QCheckBox *>(button)) {
        available = button->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, button).width();
    } else if (qobject_cast<QRadioButton *>(button)) {
        available = button->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, button).width();
    } else {
        available = button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button).width();
    }
    if (needed > available)
        *faults << QStringLiteral("%1 \"%2\": %3 px in %4 px").arg(where(button), text).arg(needed).arg(available);
}

// The calendar's heading row (weekday names) is drawn elided when a name is wider
// than its column.
void checkCalendar(QCalendarWidget *calendar, QStringList *faults)
{
    auto *view = calendar->findChild<QTableView *>();
    if (!view || !view->model())
        return;
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    for (int column = 0; column < view->model()->columnCount(); ++column) {
        const QModelIndex heading = view->model()->index(0, column);
        const QString text = heading.data(Qt::DisplayRole).toString();
        if (text.isEmpty())
            continue;
        QFont font = view->font();
        const QVariant headingFont = heading.data(Qt::FontRole);
        if (headingFont.canConvert<QFont>())
            font = headingFont.value<QFont>();
        const int needed = QFontMetrics(font).horizontalAdvance(text);
        const int available = view->columnWidth(column) - margin;
        if (needed > available)
            *faults << QStringLiteral("%1 heading \"%2\": %3 px in %4 px").arg(where(calendar), text).arg(needed).arg(available);
    }
}

// A combo box at least as wide as the toolkit sizes one to show each of its
// items whole: measured on a fresh combo box with the same items and font
// (the box itself may keep a size taken before its items came).
void checkCombo(QComboBox *combo, QStringList *faults)
{
    if (combo->isEditable() || combo->count() == 0)
        return;
    QComboBox probe;
    probe.setFont(combo->font());
    probe.setIconSize(combo->iconSize());
    probe.setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (int i = 0; i < combo->count(); ++i)
        probe.addItem(combo->itemIcon(i), combo->itemText(i));
    const int needed = probe.sizeHint().width();
    if (combo->width() < needed)
        *faults << QStringLiteral("%1 items: need %2 px, have %3 px").arg(where(combo)).arg(needed).arg(combo->width());
}

// The width a line edit has for its text.
int textRoom(const QLineEdit *edit)
{
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = edit->rect();
    opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    const QMargins margins = edit->textMargins();
    // QLineEdit keeps a horizontal margin of 2 px inside its contents rect.
    return edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit).width() - margins.left()
           - margins.right() - 4;
}

// A line edit that shows its whole text (read-only value fields, fixed texts).
void checkLineEdit(QLineEdit *edit, QStringList *faults)
{
    if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal || qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
        return;
    const int available = textRoom(edit);
    const int needed = edit->fontMetrics().horizontalAdvance(edit->text());
    if (needed > available)
        *faults << QStringLiteral("%1 \"%2\": %3 px in %4 px").arg(where(edit), edit->text()).arg(needed).arg(available);
}

// The widest text a date or time field of `format` and `locale` writes in
// `font`: every day of a year, each at the first and the last second of the
// day, as a field of that format writes it. Found once for each format,
// locale and font.
QString widestDateTimeText(const QString &format, const QLocale &locale, const QFont &font)
{
    static QHash<QString, QString> found;
    const QString key = format + QLatin1Char('\n') + locale.name() + QLatin1Char('\n') + font.key();
    if (const auto it = found.constFind(key); it != found.constEnd())
        return it.value();
    QDateTimeEdit probe;
    probe.setLocale(locale);
    probe.setDisplayFormat(format);
    const QFontMetrics fm(font);
    QString widest;
    int widestWidth = -1;
    const QDate first(2026, 1, 1);
    for (int day = 0; day < 365; ++day)
        for (const QTime &time : {QTime(0, 0, 0), QTime(23, 59, 59)}) {
            probe.setDateTime(QDateTime(first.addDays(day), time));
            const int width = fm.horizontalAdvance(probe.text());
            if (width > widestWidth) {
                widestWidth = width;
                widest = probe.text();
            }
        }
    found.insert(key, widest);
    return widest;
}

// `widest`, the widest text the value field `field` can show, fits whole in
// its line edit `edit` with the cursor's pixel after it (a line edit whose
// text and cursor do not fit shows the text cut).
void checkWidestWithCursor(const QWidget *field, const QLineEdit *edit, const QString &widest, QStringList *faults)
{
    const int needed = edit->fontMetrics().horizontalAdvance(widest) + 1;
    const int available = textRoom(edit);
    if (needed > available)
        *faults << QStringLiteral("%1 \"%2\": %3 px with the cursor in %4 px")
                       .arg(where(field), widest)
                       .arg(needed)
                       .arg(available);
}

// A date or time field shows the widest date and time it can be given whole,
// with its cursor's pixel after it.
void checkDateTimeEdit(QDateTimeEdit *field, QStringList *faults)
{
    auto *edit = field->findChild<QLineEdit *>();
    if (!edit)
        return;
    checkWidestWithCursor(field, edit, widestDateTimeText(field->displayFormat(), field->locale(), edit->font()),
                          faults);
}

// The widest text a spin box can show: its least and its greatest value
// (and the value it has) with its prefix and suffix, and its special text.
QString widestSpinBoxText(const QAbstractSpinBox *field)
{
    QStringList texts;
    if (const auto *spin = qobject_cast<const QSpinBox *>(field)) {
        for (const int value : {spin->minimum(), spin->maximum(), spin->value()}) {
            QString number = spin->locale().toString(value);
            if (!spin->isGroupSeparatorShown())
                number.remove(spin->locale().groupSeparator());
            texts << spin->prefix() + number + spin->suffix();
        }
        texts << spin->specialValueText();
    } else if (const auto *spin = qobject_cast<const QDoubleSpinBox *>(field)) {
        for (const double value : {spin->minimum(), spin->maximum(), spin->value()})
            texts << spin->prefix() + spin->textFromValue(value) + spin->suffix();
        texts << spin->specialValueText();
    }
    QString widest;
    const QFontMetrics fm = field->fontMetrics();
    for (const QString &text : std::as_const(texts))
        if (fm.horizontalAdvance(text) > fm.horizontalAdvance(widest))
            widest = text;
    return widest;
}

// A spin box shows the widest value it can be given whole, with its cursor's
// pixel after it, beside its arrows.
void checkSpinBox(QAbstractSpinBox *field, QStringList *faults)
{
    auto *edit = field->findChild<QLineEdit *>();
    const QString widest = widestSpinBoxText(field);
    if (!edit || widest.isEmpty())
        return;
    checkWidestWithCursor(field, edit, widest, faults);
}

bool managedBy(const QLayout *layout, const QWidget *w)
{
    return layout && layout->indexOf(const_cast<QWidget *>(w)) >= 0;
}

QLayout *managingLayout(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    if (!parent || !parent->layout())
        return nullptr;
    QList<QLayout *> pending{parent->layout()};
    while (!pending.isEmpty()) {
        QLayout *layout = pending.takeLast();
        if (managedBy(layout, w))
            return layout;
        for (int i = 0; i < layout->count(); ++i)
            if (QLayout *inner = layout->itemAt(i)->layout())
                pending << inner;
    }
    return nullptr;
}

// The least size a layout grants a widget (as the layouts compute it).
QSize leastSize(const QWidget *w)
{
    const QSize hint = w->sizeHint();
    const QSize minHint = w->minimumSizeHint();
    const QSizePolicy policy = w->sizePolicy();
    QSize s(0, 0);
    if (policy.horizontalPolicy() != QSizePolicy::Ignored)
        s.setWidth(policy.horizontalPolicy() & QSizePolicy::ShrinkFlag ? minHint.width() : qMax(hint.width(), minHint.width()));
    if (policy.verticalPolicy() != QSizePolicy::Ignored)
        s.setHeight(policy.verticalPolicy() & QSizePolicy::ShrinkFlag ? minHint.height() : qMax(hint.height(), minHint.height()));
    s = s.boundedTo(w->maximumSize());
    if (w->minimumWidth() > 0)
        s.setWidth(w->minimumWidth());
    if (w->minimumHeight() > 0)
        s.setHeight(w->minimumHeight());
    // A widget's own layout needs its minimum whatever the widget's minimum says.
    if (w->layout())
        s = s.expandedTo(w->layout()->totalMinimumSize().boundedTo(w->maximumSize()));
    return s.expandedTo(QSize(0, 0));
}

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// Widgets placed by hand on a plain page (no layout) must lie inside it.
bool placedByHand(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    // (A scroll area's widget is larger than the viewport it shows through.)
    return parent && !parent->layout() && !w->isWindow() && parent->objectName() != QLatin1String("qt_scrollarea_viewport")
           && (qstrcmp(parent->metaObject()->className(), "QWidget") == 0
               || qstrcmp(parent->metaObject()->className(), "QGroupBox") == 0);
}

void checkGeometry(QWidget *top, QStringList *faults)
{
    QList<QWidget *> widgets = top->findChildren<QWidget *>();
    widgets.prepend(top);
    // Each widget's layout is looked up once: the sibling pairs below ask for
    // the same widgets again and again, and nothing changes meanwhile.
    QHash<const QWidget *, QLayout *> layouts;
    const auto layoutOf = [&layouts](const QWidget *w) {
        auto it = layouts.constFind(w);
        if (it == layouts.constEnd())
            it = layouts.insert(w, managingLayout(w));
        return it.value();
    };
    for (QWidget *w : std::as_const(widgets)) {
        if (!w->isVisible() || w->isWindow())
            continue;
        QLayout *layout = layoutOf(w);
        if (!layout && !placedByHand(w))
            continue;
        if (layout) {
            const QSize least = leastSize(w);
            if (w->width() < least.width() || w->height() < least.height())
                *faults << QStringLiteral("%1: %2 below its least %3").arg(where(w), sizeText(w->size()), sizeText(least));
        } else if (!w->parentWidget()->rect().contains(w->geometry())) {
            *faults << QStringLiteral("%1: %2 at %3,%4 outside its page of %5")
                           .arg(where(w), sizeText(w->size()))
                           .arg(w->x())
                           .arg(w->y())
                           .arg(sizeText(w->parentWidget()->size()));
        }
        // Overlapping siblings: each pair once, from the later one.
        for (QObject *o : w->parentWidget()->children()) {
            if (o == w)
                break;
            auto *sibling = qobject_cast<QWidget *>(o);
            if (!sibling || !sibling->isVisible() || sibling->isWindow() || !(layoutOf(sibling) || placedByHand(sibling)))
                continue;
            if (w->geometry().intersects(sibling->geometry()))
                *faults << QStringLiteral("%1 overlaps %2").arg(where(w), sibling->objectName());
        }
    }
}

void checkVisible(QWidget *top, QStringList *faults)
{
    checkGeometry(top, faults);
    for (QComboBox *combo : top->findChildren<QComboBox *>())
        if (combo->isVisible())
            checkCombo(combo, faults);
    for (QLineEdit *edit : top->findChildren<QLineEdit *>())
        if (edit->isVisible())
            checkLineEdit(edit, faults);
    for (QDateTimeEdit *field : top->findChildren<QDateTimeEdit *>())
        if (field->isVisible())
            checkDateTimeEdit(field, faults);
    for (QAbstractSpinBox *field : top->findChildren<QAbstractSpinBox *>())
        if (field->isVisible() && !qobject_cast<QDateTimeEdit *>(field))
            checkSpinBox(field, faults);
    for (QLabel *label : top->findChildren<QLabel *>())
        if (label->isVisible())
            checkLabel(label, faults);
    for (QAbstractButton *button : top->findChildren<QAbstractButton *>())
        if (button->isVisible())
            checkButton(button, faults);
    for (QCalendarWidget *calendar : top->findChildren<QCalendarWidget *>())
        if (calendar->isVisible())
            checkCalendar(calendar, faults);
}

// The checks read sizes, places and texts, never pixels: a window is shown
// without painting (its updates off, which its children take on), as drawing
// every page again at every size and font cost more than the checks.
void showUnpainted(QWidget *w)
{
    w->setUpdatesEnabled(false);
    w->show();
}

// Counts the events by which widgets change their fonts, sizes and layouts.
class LayoutTraffic : public QObject
{
public:
    int seen = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::LayoutRequest:
        case QEvent::Resize:
        case QEvent::FontChange:
        case QEvent::ApplicationFontChange:
        case QEvent::StyleChange:
        case QEvent::LanguageChange:
        case QEvent::Polish:
        case QEvent::PolishRequest:
        case QEvent::Show:
            ++seen;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Lets the layouts settle: the event loop turns until a turn passes in which no
// widget changed its font, size or layout. A change of page or font travels up
// through the layouts, scroll areas and fitted windows a turn at a time, and how
// many turns that takes is the layouts' own affair: a fixed count of turns
// checked some windows before they had settled.
void settle()
{
    LayoutTraffic traffic;
    QCoreApplication::instance()->installEventFilter(&traffic);
    for (int turn = 0; turn < 100; ++turn) {
        traffic.seen = 0;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (traffic.seen == 0)
            break;
    }
    QCoreApplication::instance()->removeEventFilter(&traffic);
}

// The font size the station applies when its main window is made: the size a
// test's row checks. Stored before the window is made, so that no font change
// comes after its windows were built (a change of the application's font
// reaches the windows that exist as posted events, and their layouts follow
// only as the event loop gets to them).
void storeStationFont(int points)
{
    QSettings settings(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"));
    settings.setValue(QStringLiteral("MainWindow/fontSize"), points);
    settings.sync();
}

// Shows every page of the stacked widgets under `pages` in turn and checks
// the whole window `top` on each (and runs `pageCheck` there, when given).
void checkPages(QWidget *top, QWidget *pages, QStringList *faults,
                const std::function<void(QStringList *)> &pageCheck = {})
{
    checkVisible(top, faults);
    if (pageCheck)
        pageCheck(faults);
    for (QStackedWidget *stack : pages->findChildren<QStackedWidget *>()) {
        if (!stack->isVisible())
            continue;
        const int before = stack->currentIndex();
        for (int i = 0; i < stack->count(); ++i) {
            stack->setCurrentIndex(i);
            settle();
            checkVisible(top, faults);
            if (pageCheck)
                pageCheck(faults);
        }
        stack->setCurrentIndex(before);
        settle();
    }
}

// Shows the window and every page of its tab and stacked widgets in turn.
void checkWindow(QWidget *top, QStringList *faults)
{
    showUnpainted(top);
    settle();
    checkPages(top, top, faults);
    if (auto *wizard = qobject_cast<QWizard *>(top)) {
        for (int guard = 0; guard < 10 && wizard->currentPage() && !wizard->currentPage()->isFinalPage(); ++guard) {
            const int id = wizard->currentId();
            wizard->next();
            settle();
            if (wizard->currentId() == id)
                break;
            checkVisible(top, faults);
        }
    }
    top->hide();
}

// The page of a docked form's tab widget that is on show, for the messages.
QString shownPage(QWidget *form)
{
    for (QTabWidget *tabs : form->findChildren<QTabWidget *>())
        if (tabs->isVisible() && tabs->currentWidget())
            return tabs->currentWidget()->objectName();
    return QString();
}

// The page scroll whose contents `w` belongs to, below `form`, if any.
PageScroll *pageScrollOf(const QWidget *w, const QWidget *form)
{
    for (const QWidget *p = w->parentWidget(); p && p != form; p = p->parentWidget())
        if (auto *page = qobject_cast<PageScroll *>(const_cast<QWidget *>(p)))
            return page->viewport()->isAncestorOf(w) ? page : nullptr;
    return nullptr;
}

// Whether `w` lies inside a scroll area of its own below `form` (a table's
// cells, a text view's viewport), which scrolls by itself; a page scroll
// only scrolls up and down, so what it holds counts.
bool insideInnerScroll(const QWidget *w, const QWidget *form)
{
    for (const QWidget *p = w->parentWidget(); p && p != form; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(p) && !qobject_cast<const PageScroll *>(p))
            return true;
    return false;
}

bool hasVisibleChild(const QWidget *w)
{
    for (const QObject *o : w->children())
        if (auto *child = qobject_cast<const QWidget *>(o); child && child->isVisible() && !child->isWindow())
            return true;
    return false;
}

// A docked form's page is reached without scrolling sideways: the tab area's
// scroll area has no horizontal range, and every control on show lies inside
// its viewport's width (and inside the width of the page scroll that holds it).
void checkReach(QWidget *form, QStringList *faults)
{
    auto *scroll = qobject_cast<QScrollArea *>(form->parentWidget() ? form->parentWidget()->parentWidget() : nullptr);
    if (!scroll) {
        *faults << QStringLiteral("%1 is not docked in a scroll area").arg(where(form));
        return;
    }
    const QString page = shownPage(form);
    QWidget *viewport = scroll->viewport();
    const int range = scroll->horizontalScrollBar()->maximum();
    if (range > 0)
        *faults << QStringLiteral("%1 page %2 scrolls sideways by %3 px (viewport %4 px)")
                       .arg(where(form), page)
                       .arg(range)
                       .arg(viewport->width());
    for (QWidget *w : form->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->isWindow() || insideInnerScroll(w, form) || hasVisibleChild(w))
            continue;
        const QPoint at = w->mapTo(viewport, QPoint(0, 0));
        if (at.x() < 0 || at.x() + w->width() > viewport->width())
            *faults << QStringLiteral("%1 (page %2): x %3 to %4, outside the %5 px the tab area shows")
                           .arg(where(w), page)
                           .arg(at.x())
                           .arg(at.x() + w->width())
                           .arg(viewport->width());
        if (PageScroll *pageScroll = pageScrollOf(w, form)) {
            const QPoint inPage = w->mapTo(pageScroll->viewport(), QPoint(0, 0));
            if (inPage.x() < 0 || inPage.x() + w->width() > pageScroll->viewport()->width())
                *faults << QStringLiteral("%1 (page %2): x %3 to %4, outside the %5 px its page shows")
                               .arg(where(w), page)
                               .arg(inPage.x())
                               .arg(inPage.x() + w->width())
                               .arg(pageScroll->viewport()->width());
        }
    }
}

// The lost-connection page's text and button stand in the middle of the page.
void checkCentred(QWidget *page, const QList<QWidget *> &widgets, QStringList *faults)
{
    if (!page->isVisible())
        return;
    for (QWidget *w : widgets) {
        const int centre = w->mapTo(page, w->rect().center()).x();
        if (qAbs(centre - page->rect().center().x()) > 2)
            *faults << QStringLiteral("%1: centred at x %2 on a page %3 px wide")
                           .arg(where(w))
                           .arg(centre)
                           .arg(page->width());
    }
}

// The form's own log is on show whole, at least five lines high.
void checkLogInView(QWidget *form, QTextEdit *log, QStringList *faults)
{
    auto *scroll = qobject_cast<QScrollArea *>(form->parentWidget() ? form->parentWidget()->parentWidget() : nullptr);
    if (!scroll)
        return;
    QWidget *viewport = scroll->viewport();
    const QRect inView(log->mapTo(viewport, QPoint(0, 0)), log->size());
    const int lines = log->viewport()->height() / log->fontMetrics().lineSpacing();
    if (!viewport->rect().contains(inView) || lines < 5)
        *faults << QStringLiteral("%1: %2 at y %3 in a view %4 px high shows %5 lines")
                       .arg(where(log), sizeText(log->size()))
                       .arg(inView.y())
                       .arg(viewport->height())
                       .arg(lines);
}

// The widest of `texts` in `edit`'s font.
QString widest(const QLineEdit *edit, const QStringList &texts)
{
    QString found;
    for (const QString &text : texts)
        if (edit->fontMetrics().horizontalAdvance(text) > edit->fontMetrics().horizontalAdvance(found))
            found = text;
    return found;
}

// The texts each read-only value field of a XEL-08 form can show in the
// language installed: every statistics template with six-digit counts, every
// loop and input state, every reading of the sensors' ranges, the computer's
// clock on every day of a year. The texts come from the form itself, driven
// through its own operations; it is driven before its widgets are built, so
// that each report only notes its text (the widgets take the last ones when
// they come).
QHash<QString, QStringList> valueTexts(XelForm *form)
{
    QStringList statistics;
    for (int k = 0; k < XelStatText::TemplateCount; ++k) {
        QString answer = QString::number(k);
        for (int field = 1; field < XelStatText::fieldCount(k); ++field)
            answer += QStringLiteral(";123456");
        statistics << XelForm::formatStatText(form->statTexts(), answer);
    }
    const char *templated[] = {"lineEditStatusMonEther", "lineEdit_statusMonGPRS", "lineEdit_statusSNMP",
                               "lineEdit_statusSMTP", "lineEdit_statusSPI", "lineEdit_statusPowerMain",
                               "lineEdit_statusPowerAcc", "lineEdit_uptime", "lineEditStatStub1",
                               "lineEditStatStub2", "lineEditStatStub3", "lineEditStatStub4", "lineEditStatHumid",
                               "lineEditStatTemp", "lineEditStatBatt", "lineEdit_StatAC220_1",
                               "lineEdit_StatAC220_2"};
    QHash<QString, QStringList> shown;
    for (const char *name : templated)
        shown[QLatin1String(name)] = statistics;
    // What a field shows after each of the form's own reports.
    const auto collect = [form, &shown](const QString &name, const std::function<void(int)> &report, int from,
                                        int to) {
        for (int value = from; value <= to; ++value) {
            report(value);
            shown[name] << form->fieldText(name);
        }
    };
    for (int loop = 0; loop < 4; ++loop)
        collect(QStringLiteral("lineEditSt%1").arg(loop + 1), [form, loop](int s) { form->setLoopState(loop, unsigned(s)); },
                0, 7);
    for (int input = 0; input < 2; ++input)
        collect(QStringLiteral("lineEdit220V%1St").arg(input + 1), [form, input](int s) { form->setInput220State(input, s); },
                0, 3);
    collect(QStringLiteral("lineEditHumCrr"), [form](int v) { form->setHumidity(v); }, 0, 255);
    collect(QStringLiteral("lineEditTempCrr"), [form](int v) { form->setTemperature(v); }, -128, 127);
    collect(QStringLiteral("lineEditBtrCrr"), [form](int v) { form->setBatteryVoltage(v); }, 0, 2200);
    const QDate first(2099, 1, 1);
    for (int day = 0; day < 365; ++day)
        shown[QStringLiteral("lineEdit_TimePC")] << XelForm::computerTimeText(QDateTime(first.addDays(day), QTime(23, 59, 59)));

    // The electricity meter, through its answers: every reading at the ends of
    // its 32-bit count and with wide digits, a report's energy of a span (the
    // difference of two counters at their ends), the meter's number as the
    // longest Gauge32 and INTEGER, every status text.
    const auto answerText = [form](int code, const QString &text) {
        form->setRequestCode(code);
        form->setRequestId(1);
        form->processSnmpRequestString(1, text, 0);
    };
    const auto answerNumber = [form](int code, qint64 value) {
        form->setRequestCode(code);
        form->setRequestId(1);
        if (value > INT_MAX)
            form->processSnmpRequestUnsigned(1, quint32(value), 0);
        else
            form->processSnmpRequest(1, int(value), 0);
    };
    const char *readings[] = {"lineEdit_EnergyP", "lineEdit__EnergyQ", "lineEdit_PowerP", "lineEdit_PowerQ",
                              "lineEdit_Voltage", "lineEdit_Current", "lineEdit_Frequency", "lineEdit_PowerFactor"};
    const QList<qint64> counts{INT_MIN, INT_MAX, -888888888, -999999999};
    for (qint64 count : counts) {
        answerText(XelRequests::MeterValues, QStringLiteral("1 %1 ").arg(count).repeated(8));
        for (const char *name : readings)
            shown[QLatin1String(name)] << form->fieldText(QLatin1String(name));
    }
    XelMeterRun &run = form->meterRun();
    const QString day = QStringLiteral("d.M.yyyy");
    for (qint64 end : counts)
        for (qint64 start : counts) {
            run.setChoice(XelMeterRun::DaySpanChoice);
            run.setFirstDay(QDate(2026, 1, 1));
            run.request(QDate(2026, 6, 1));
            run.answer(QStringLiteral("%1 0 0 0 1 1 %2 1 %2").arg(run.toDate().toString(day)).arg(end));
            run.answer(QStringLiteral("1.1.2026 0 0 0 1 1 %1 1 %1").arg(start));
            shown[QStringLiteral("history_EnergyP")] << form->fieldText(QStringLiteral("history_EnergyP"));
            shown[QStringLiteral("history_EnergyQ")] << form->fieldText(QStringLiteral("history_EnergyQ"));
        }
    for (int status : {2, 3, 4, 5}) {
        run.setChoice(0);
        run.request(QDate(2026, 6, 1));
        run.answer(QStringLiteral("1.1.2026 0 0 0 %1").arg(status));
        shown[QStringLiteral("history_info")] << form->fieldText(QStringLiteral("history_info"));
    }
    for (qint64 number : {qint64(4294967295LL), qint64(INT_MIN)}) {
        answerNumber(XelRequests::MeterNumber, number);
        shown[QStringLiteral("lineEdit_Number")] << form->fieldText(QStringLiteral("lineEdit_Number"));
    }
    answerText(XelRequests::MeterTime, QStringLiteral("28.12.2099 23:59:59"));
    shown[QStringLiteral("lineEdit_DateTime")] << form->fieldText(QStringLiteral("lineEdit_DateTime"));
    return shown;
}

// Each of the form's value fields filled with the widest of its texts
// (valueTexts) in the field's own font.
void fillWidestValues(XelForm *form, const QHash<QString, QStringList> &texts)
{
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        if (auto *edit = form->findChild<QLineEdit *>(it.key()))
            edit->setText(widest(edit, it.value()));
}

// The texts each value label of a gateway form's "Device Parameters" page
// can show in the language installed, as its answers decode them: every field
// at the ends of its range, in each memory unit and in none, and without a
// value ("- "); the widest hardware address, and none; the converter's type.
QHash<QString, QStringList> gatewayValueTexts(bool converter)
{
    QHash<QString, QStringList> shown;
    const QList<qint64> values{-1, 0, 1, 2, INT_MIN, INT_MAX, -888888888, 4294967295LL};
    for (const GatewayRequest &r : GatewayRequests::deviceParameters(converter)) {
        if (r.code == GatewayRequests::MemoryUnits)
            continue;
        for (qint64 units : {qint64(-1), qint64(1), qint64(4096)}) {
            QString unit;
            GatewayDecode::labelAnswer(GatewayRequests::MemoryUnits, units, &unit);
            for (qint64 value : values) {
                const GatewayDecode::LabelUpdate u = GatewayDecode::labelAnswer(r.code, value, &unit);
                if (u.label)
                    shown[QLatin1String(u.label)] << u.text;
            }
        }
    }
    shown[QStringLiteral("label_5")] << GatewayDecode::macText(QString(6, QChar(0xff)))
                                     << GatewayDecode::macText(QString(6, QChar(0x88))) << GatewayDecode::macText(QString());
    if (converter)
        shown[QStringLiteral("label_9")] << QCoreApplication::translate("gatewayForm", "SFP VoIP Converter");
    return shown;
}

// Each of those labels with the widest of its texts, as laid out in its font.
void fillWidestLabels(gatewayForm *form, const QHash<QString, QStringList> &texts)
{
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        auto *label = form->findChild<QLabel *>(it.key());
        if (!label)
            continue;
        QString found;
        int width = -1;
        for (const QString &text : it.value()) {
            label->setText(text);
            if (labelTextWidth(label) > width) {
                width = labelTextWidth(label);
                found = text;
            }
        }
        label->setText(found);
    }
}

// The SIP page of a gateway form as a device with `cores` DSP cores of
// `channels` SIP channels each reports it: every other channel answered
// absent, and each media core whose six DSP cores are all missing absent too.
void reportSipChannels(gatewayForm *form, int cores, int channels)
{
    const auto answer = [form](int code, int value, int index) {
        form->takeRequests();
        form->setRequestId(7);
        form->setRequestCode(code);
        form->setRequestPending(true);
        form->processSnmpRequest(7, value, index);
    };
    // Each lamp shown or hidden lays its page out again at once; the page's
    // layout waits for the last answer here and then lays it out once (what
    // it shows then is the same, the checks read only the end).
    QWidget *page = form->gridLayout_10->parentWidget();
    QLayout *pageLayout = page ? page->layout() : nullptr;
    if (pageLayout)
        pageLayout->setEnabled(false);
    for (int core = 0; core < 2; ++core)
        answer(GatewayRequests::MediaCore0Probe + core, cores > 6 * core ? 0 : -1, 1 + 234 * core);
    for (int c = 0; c < GatewayRequests::DspCores; ++c)
        for (int n = 0; n < GatewayRequests::ChannelsPerCore; ++n)
            answer(GatewayRequests::SipChannel, c < cores && n < channels ? n % 7 : -1,
                   c * GatewayRequests::ChannelsPerCore + n + 1);
    if (pageLayout) {
        pageLayout->setEnabled(true);
        pageLayout->update();
    }
}

// A lamp grid's column numbers (the first `columns` of its first row) as the
// operator reads them: each shown whole, centred over its column (over its
// lamps, where the column has any) and kept apart from its neighbours by at
// least a blank of its font.
void checkGridHeaders(QGridLayout *grid, int columns, const QString &what, QStringList *faults)
{
    QList<QLabel *> headers;
    for (int n = 0; n < columns; ++n) {
        auto *label = qobject_cast<QLabel *>(grid->itemAtPosition(0, n + 1)->widget());
        if (!label || !label->isVisible())
            continue;
        headers << label;
        const QFontMetrics fm = label->fontMetrics();
        const int centre = label->geometry().center().x();
        if (fm.horizontalAdvance(label->text()) > label->contentsRect().width())
            *faults << QStringLiteral("%1: number %2 cut to %3 px").arg(what, label->text()).arg(label->contentsRect().width());
        for (int row = 1; row < grid->rowCount(); ++row) {
            QLayoutItem *item = grid->itemAtPosition(row, n + 1);
            QWidget *lamp = item ? item->widget() : nullptr;
            if (lamp && lamp->isVisible() && qAbs(lamp->geometry().center().x() - centre) > 1)
                *faults << QStringLiteral("%1: number %2 at x %3, its lamps at x %4")
                               .arg(what, label->text())
                               .arg(centre)
                               .arg(lamp->geometry().center().x());
        }
    }
    for (int i = 1; i < headers.size(); ++i) {
        QLabel *left = headers.at(i - 1);
        QLabel *right = headers.at(i);
        const QFontMetrics fm = right->fontMetrics();
        const qreal leftEnd = left->geometry().center().x() + fm.horizontalAdvance(left->text()) / 2.0;
        const qreal rightStart = right->geometry().center().x() - fm.horizontalAdvance(right->text()) / 2.0;
        const int blank = fm.horizontalAdvance(QLatin1Char(' '));
        if (rightStart - leftEnd < blank)
            *faults << QStringLiteral("%1: %2 and %3 %4 px apart, a blank is %5 px")
                           .arg(what, left->text(), right->text())
                           .arg(rightStart - leftEnd)
                           .arg(blank);
    }
}

// The SIP page of a docked gateway form with every count of DSP cores a
// gateway reports (1 to 12), each with one SIP channel, seven or all 39, and
// of a converter (DSP core 0 only) with one or all of its 32: the column
// numbers stay whole, apart and each over its column, and the page is reached
// without scrolling sideways.
void checkSipPage(gatewayForm *form, QStringList *faults)
{
    const bool converter = form->sfpMode;
    if (converter)
        form->setGatewaySipPartsVisible(false); // as its confirmed type does
    form->tabDeviceWidget->setCurrentIndex(gatewayForm::SipPage);
    for (int cores = 1; cores <= (converter ? 1 : GatewayRequests::DspCores); ++cores) {
        for (int channels : converter ? QList<int>{1, 32} : QList<int>{1, 7, 39}) {
            reportSipChannels(form, cores, channels);
            settle();
            const QString what =
                QStringLiteral("%1 with %2 DSP core(s) of %3 channel(s)")
                    .arg(converter ? QStringLiteral("converter") : QStringLiteral("gateway"))
                    .arg(cores)
                    .arg(channels);
            checkGridHeaders(form->gridLayout_10, GatewayRequests::ChannelsPerCore, what, faults);
            checkReach(form, faults);
        }
    }
}

// The TDM page of a docked gateway form: the numbers of the 32 timeslots
// stay whole, apart and each over its column.
void checkTdmPage(gatewayForm *form, QStringList *faults)
{
    form->tabDeviceWidget->setCurrentIndex(gatewayForm::TdmPage);
    settle();
    checkGridHeaders(form->gridLayout_9, GatewayRequests::TimeslotsPerStream,
                     form->sfpMode ? QStringLiteral("converter's timeslots") : QStringLiteral("gateway's timeslots"),
                     faults);
}

// The longest node name the station takes, in a wide letter: as long as the
// node dialogs' name fields let one be typed (a name the link reports is at
// most 255 bytes).
QString longestName()
{
    cl_addNode object{QString()};
    addEditGat device{QString()};
    int longest = 0;
    for (QLineEdit *field : object.findChildren<QLineEdit *>() + device.findChildren<QLineEdit *>(QStringLiteral("lineEditName")))
        longest = qMax(longest, field->maxLength());
    return QString(longest, QChar(0x0428)); // Ш
}

// The tab bar shows every tab without scrolling (History and Log stay in view
// beside a device tab of any name), and a device tab shows its name cut with
// "…" where it is long, whole in its tooltip.
void checkTabsInView(DeviceTab *tabs, QStringList *faults)
{
    QTabBar *bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        const QRect r = bar->tabRect(i);
        if (r.left() < 0 || r.right() >= bar->width())
            *faults << QStringLiteral("tab %1 \"%2\": x %3 to %4 in a tab bar %5 px wide")
                           .arg(i)
                           .arg(bar->tabText(i))
                           .arg(r.left())
                           .arg(r.right())
                           .arg(bar->width());
        const QString name = bar->tabData(i).toString();
        if (name.isEmpty())
            continue;
        if (bar->tabToolTip(i) != name)
            *faults << QStringLiteral("tab %1: tooltip \"%2\" for the name \"%3\"").arg(i).arg(bar->tabToolTip(i), name);
        if (bar->tabText(i) != name && !bar->tabText(i).endsWith(QChar(0x2026)))
            *faults << QStringLiteral("tab %1: \"%2\" shows a cut name without \"…\"").arg(i).arg(bar->tabText(i));
    }
}

// The longest lines the live log takes, in the language installed: a mail that
// failed with its reason (also one to be tried again, and the last try), a
// call given up, two devices with one identity on the XEL-08 link, a
// damaged database file, and the longest text of the event table after a
// device's path, each with a realistic path and with the longest one.
QStringList longestLogLines(MainWindow *window)
{
    const auto tr = [](const char *context, const char *text) { return QCoreApplication::translate(context, text); };
    QString eventText;
    for (int code = 0; code < 256; ++code) {
        const QString text = window->storeController()->eventLog().text(code);
        if (text.size() > eventText.size())
            eventText = text;
    }
    QStringList lines;
    for (const QString &path : {QStringLiteral("Kyiv Site\\SFP Kyiv"), QStringLiteral("Kyiv Site\\") + longestName()}) {
        const QString refused = tr("QAbstractSocket", "Connection refused");
        const QString failed = tr("Smtp", "Connection to the SMTP server failed: %1").arg(refused);
        lines << tr("MailDispatcher", "Email for %1 not sent: %2").arg(path, failed);
        lines << tr("MailDispatcher", "Email for %1 not sent yet: %2; it is tried again in %3 s")
                     .arg(path, failed, QStringLiteral("240"));
        lines << tr("MailDispatcher",
                    "Email for %1 not sent yet: %2; it is tried again now with the changed e-mail settings")
                     .arg(path, failed);
        lines << tr("MailDispatcher", "Email for %1 not sent after %2 tries: %3").arg(path, QStringLiteral("4"), failed);
        lines << tr("MailDispatcher", "Email for %1 not sent: too many alarm mails are waiting").arg(path);
        lines << tr("GsmModem", "SMS for %1: the modem refused the UCS2 character set (%2); the text goes in the GSM "
                                "alphabet, its letters transliterated")
                     .arg(path, QStringLiteral("+CME ERROR: operation not supported"));
        lines << tr("GsmModem", "Voice call to phone %1 for %2 hung up at once: the message file %3 cannot be read "
                                "(%4); the call counts as answered")
                     .arg(QStringLiteral("3"), path, QStringLiteral("/home/operator/XEL Dozidez/run/tel_out.wav"),
                          QStringLiteral("Permission denied"));
        lines << tr("GsmModem", "Voice call to phone %1 for %2 given up after %3 attempts")
                     .arg(QStringLiteral("3"), QStringList(3, path).join(QStringLiteral(", ")) + QStringLiteral(" (+29)"),
                          QStringLiteral("96"));
        lines << tr("MainWindow", "XEL-08 link: identity %1 of %2 is claimed from %3 while linked from %4; two devices "
                                  "may report the same identity, and each new connection takes the link")
                     .arg(QStringLiteral("18446744073709551615"), path, QStringLiteral("[::ffff:127.255.255.254]:65535"),
                          QStringLiteral("[::ffff:127.255.255.253]:65534"));
        lines << path + eventText;
    }
    const QString malformed = QStringLiteral("database disk image is malformed");
    lines << tr("MainWindow", "The database file is damaged and takes no more events. They are kept in memory only, "
                              "up to %1, and are lost when the station ends.")
                     .arg(1000000)
                 + QStringLiteral("\r\n") + malformed + QStringLiteral("\r\n")
                 + tr("insertDatabaseThread", "No new database file could be made beside it: %1")
                       .arg(tr("DamagedFileSwitch", "the tables of the tree and the XEL-08 settings cannot be taken "
                                                    "from it: %1")
                                .arg(malformed));
    // The file put aside, and a new one in its place.
    const QString database = QStringLiteral("database.db3");
    const QString aside = QStringLiteral("database_damaged_20241231_235959_2.db3");
    lines << tr("MainWindow", "The database file \"%1\" is damaged. It is kept for repair, unchanged, as \"%2\" in the "
                              "same folder (with its write-ahead log), and a new \"%1\" with the tree and the XEL-08 "
                              "settings takes the events from now on.")
                     .arg(database, aside)
                 + QLatin1Char(' ')
                 + tr("MainWindow", "The %1 events kept in memory since the damage was found are written into it.")
                       .arg(1000000)
                 + QLatin1Char(' ') + tr("MainWindow", "The README (\"The database\") says how to join or repair them.")
                 + QStringLiteral("\r\nrow 1000000 missing from index logdata_date");
    lines << tr("DamagedFileSwitch", "The switch to a new database file that the last run began is finished: \"%1\" is "
                                     "kept for repair as \"%2\" in the same folder, and \"%1\" is the new file.")
                 .arg(database, aside);
    // A copy not named, a copy whose name may not last a power cut, and what
    // the rolling check cannot do.
    lines << tr("MainWindow", "unable to copy file \"%1\" (%2)")
                 .arg(QStringLiteral("/srv/backups/station/database_31_12_24__23_59_59.db3"),
                      tr("StoreCopy", "the database file was found damaged, or changed by another program, while the "
                                      "copy was made"));
    lines << tr("StoreCopy", "the name of the copy \"%1\" could not be written to the disk (%2)")
                     .arg(QStringLiteral("/srv/backups/station/database_31_12_24__23_59_59.db3"),
                          QStringLiteral("Input/output error"))
                 + QStringLiteral("; ")
                 + tr("StoreCopy", "the copy before it, \"%1\", is kept")
                       .arg(QStringLiteral("/srv/backups/station/database_30_12_24__23_59_59.db3"));
    lines << tr("MainWindow", "The rolling check of the database file leaves out: %1")
                 .arg(QStringLiteral("index \"logdata_other\": no such collation sequence: other_order; "
                                     "index \"initdata_other\": no such function: other_key"));
    lines << tr("MainWindow", "The rolling check of the database file cannot make its steps: %1")
                 .arg(QStringLiteral("unable to open database file"));
    return lines;
}

// Closes the tooltip on show at once: hidden by the toolkit's own call, a tip
// stays a moment and is drawn meanwhile, and the tip of a long line is a large
// window to draw.
void closeToolTip()
{
    QToolTip::hideText();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel"))
            w->hide();
}

// Every line of the live log can be read whole: at the start of the list it
// shows whole, or cut with "…" and whole in its tooltip; and the list scrolls
// sideways until its end shows. The list reaches the page's right margin.
void checkLogLines(DeviceTab *tabs, QStringList *faults)
{
    auto *list = tabs->findChild<QListView *>(QStringLiteral("textEdit_2"));
    auto *page = tabs->findChild<QWidget *>(QStringLiteral("tab_2"));
    if (!list || !page || !list->isVisible()) {
        *faults << QStringLiteral("the live log is not on show");
        return;
    }
    const int margin = page->layout()->contentsMargins().right();
    if (list->geometry().right() != page->width() - margin - 1)
        *faults << QStringLiteral("%1 ends at x %2 on a page %3 px wide").arg(where(list)).arg(list->geometry().right()).arg(page->width());
    QScrollBar *bar = list->horizontalScrollBar();
    const QAbstractItemModel *model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        QString whole = LogViewDelegate::wholeText(index);
        whole.replace(QLatin1String("\r\n"), QLatin1String(" "));
        const auto option = [list, &index] {
            QStyleOptionViewItem o;
            o.initFrom(list);
            o.rect = list->visualRect(index);
            o.font = list->font();
            o.widget = list;
            return o;
        };
        // (The list scrolls at once: nothing needs to settle.)
        bar->setValue(0);
        const QString shown = LogViewDelegate::shownText(option(), index);
        if (shown != whole) {
            if (!shown.endsWith(QChar(0x2026)) || !whole.startsWith(shown.chopped(1)))
                *faults << QStringLiteral("log line %1 shows \"%2\" of \"%3\"").arg(row).arg(shown, whole);
            const QPoint at = list->visualRect(index).center();
            QToolTip::hideText();
            QHelpEvent hover(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
            QCoreApplication::sendEvent(list->viewport(), &hover);
            const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
            closeToolTip();
            if (tip != LogViewDelegate::wholeText(index) && tip != Qt::convertFromPlainText(LogViewDelegate::wholeText(index), Qt::WhiteSpaceNormal))
                *faults << QStringLiteral("log line %1 cut, its tooltip reads \"%2\"").arg(row).arg(tip);
        }
        const int end = LogViewDelegate::lineWidth(list->font(), index);
        if (end - list->viewport()->width() > bar->maximum()) {
            *faults << QStringLiteral("log line %1 is %2 px wide, the list shows %3 px and scrolls %4 px")
                           .arg(row)
                           .arg(end)
                           .arg(list->viewport()->width())
                           .arg(bar->maximum());
            continue;
        }
        bar->setValue(qMax(0, end - list->viewport()->width()));
        const QString tail = LogViewDelegate::shownText(option(), index);
        if (tail.endsWith(QChar(0x2026)) || !whole.endsWith(tail.right(qMin(tail.size(), qsizetype(12)))))
            *faults << QStringLiteral("log line %1 scrolled to its end shows \"%2\"").arg(row).arg(tail);
    }
    bar->setValue(0);
}

// A message box shows its whole text: the label of its text is as high as its
// lines need at its width (or, unwrapped, as wide as its text), and the box is
// no larger than the main window it opens over.
void checkMessageBox(QMessageBox *box, const QSize &window, QStringList *faults)
{
    auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    if (!label || label->text() != box->text()) {
        *faults << QStringLiteral("%1: no label shows the text").arg(where(box));
        return;
    }
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height())
            *faults << QStringLiteral("%1 text: %2 px high in %3 px").arg(where(label)).arg(needed).arg(label->height());
    }
    checkVisible(box, faults);
    if (box->width() > window.width() || box->height() > window.height())
        *faults << QStringLiteral("%1: %2 over a window of %3").arg(where(box), sizeText(box->size()), sizeText(window));
}

// Every fault on a line of its own (a long list would be cut in one message).
void printFaults(QStringList *faults)
{
    faults->removeDuplicates();
    for (const QString &fault : std::as_const(*faults))
        qInfo().noquote() << fault;
}

// An information box as it shows: its text, laid out as its label lays it out
// (wrapped at the label's width where it wraps), takes no more room than the
// label has, and the label lies within the box.
void checkInfoBox(QMessageBox *box, const QString &text, QStringList *faults)
{
    auto *label = box->findChild<QLabel *>(QStringLiteral("infoText"));
    if (!label) {
        *faults << QStringLiteral("a box without its text: \"%1\"").arg(text);
        return;
    }
    // It shows the text whole: a long word may carry breaks of no width.
    if (QString(label->text()).remove(QChar(0x200B)) != text)
        *faults << QStringLiteral("\"%1\" shown as \"%2\"").arg(text, label->text());
    const QRect room = label->contentsRect();
    const int flags = label->wordWrap() ? int(Qt::TextWordWrap) : 0;
    const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 100000), flags, label->text());
    if (needed.width() > room.width() || needed.height() > room.height())
        *faults << QStringLiteral("\"%1\": %2 x %3 px in %4 x %5 px")
                       .arg(text).arg(needed.width()).arg(needed.height()).arg(room.width()).arg(room.height());
    // Its title reads whole in a title bar as wide as the box, with its icon
    // and the buttons of a window beside it, in the bold font of the box.
    QStyleOptionTitleBar bar;
    bar.initFrom(box);
    bar.text = box->windowTitle();
    bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                        | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
    bar.rect = QRect(0, 0, box->width(), box->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, box));
    QFont titleFont = box->font();
    titleFont.setBold(true);
    const int titleRoom = box->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarLabel, box).width();
    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(bar.text);
    if (titleWidth > titleRoom)
        *faults << QStringLiteral("\"%1\": its title \"%2\" %3 px in a title bar's %4 px")
                       .arg(text, bar.text).arg(titleWidth).arg(titleRoom);
    const QRect inBox(label->mapTo(box, QPoint(0, 0)), label->size());
    if (!box->rect().contains(inBox))
        *faults << QStringLiteral("\"%1\": its label (%2, %3, %4 x %5) beyond the box (%6 x %7)")
                       .arg(text).arg(inBox.x()).arg(inBox.y()).arg(inBox.width()).arg(inBox.height())
                       .arg(box->width()).arg(box->height());
}

// The main window's two sizes: its first size and maximised (the screen less
// the title bar and the panel).
const QList<QSize> &windowSizes()
{
    static const QList<QSize> sizes{QSize(1300, 710), QSize(1920, 1020)};
    return sizes;
}

// Rows of every language at each of `pointSizes`.
void addLanguageRows(std::initializer_list<int> pointSizes)
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("points");
    const QStringList languages{QStringLiteral("English"), QStringLiteral("Ukrainian"), QStringLiteral("Russian")};
    for (int language = 0; language < languages.size(); ++language)
        for (int points : pointSizes)
            QTest::addRow("%s %d pt", qPrintable(languages.at(language)), points) << language << points;
}

// The catalogs of each language, each loaded once for the whole test and
// installed the way main installs them while rows of that language run.
class StationCatalogs
{
public:
    void use(int language)
    {
        if (language == m_current)
            return;
        if (m_current > 0) {
            QCoreApplication::removeTranslator(&m_program[m_current]);
            QCoreApplication::removeTranslator(&m_toolkit[m_current]);
        }
        m_current = language;
        if (language <= 0 || language > 2 || !m_loaded[language]) {
            // (English has no catalogs: only the locale is set.)
            StationTranslations::install(language, m_toolkit[language], m_program[language]);
            m_loaded[language] = true;
            return;
        }
        QLocale::setDefault(StationTranslations::locale(language));
        QCoreApplication::installTranslator(&m_toolkit[language]);
        QCoreApplication::installTranslator(&m_program[language]);
    }

private:
    QTranslator m_toolkit[3];
    QTranslator m_program[3];
    bool m_loaded[3] = {false, false, false};
    int m_current = -1;
};

// The station started in `language` at `points` as the operator set them: the
// catalogs installed as main installs them, the font size stored where the
// settings dialog stores it (the main window takes it from there) and the
// application's font at that size. The application's font is put back when it
// ends, however the test ends.
class StationLanguage
{
public:
    StationLanguage(StationCatalogs &catalogs, int language, int points)
        : m_appFont(QApplication::font())
    {
        catalogs.use(language);
        storeStationFont(points);
        QFont font = m_appFont;
        font.setPointSize(points);
        QApplication::setFont(font);
    }
    ~StationLanguage() { QApplication::setFont(m_appFont); }
    StationLanguage(const StationLanguage &) = delete;
    StationLanguage &operator=(const StationLanguage &) = delete;

private:
    QFont m_appFont;
};

// The faults found from `from` on, each marked with the window size they were
// found at.
void markSize(QStringList *faults, qsizetype from, const QSize &size)
{
    for (qsizetype i = from; i < faults->size(); ++i)
        (*faults)[i].prepend(QStringLiteral("[%1] ").arg(sizeText(size)));
}

// Shows the main window at `size` with the tab area's page `page` in front.
void showWindowAt(MainWindow *window, const QSize &size, QWidget *page)
{
    window->resize(size);
    showUnpainted(window);
    if (page)
        window->deviceTab()->setCurrentWidget(page);
    settle();
}

// Every form and dialog the station makes besides the main window, made
// anew on their own in the language and font installed; the forms on nodes
// under the first node of `window`.
void checkFormsAndDialogs(MainWindow *window, QStringList *faults)
{
    GatewayDesc gateway;
    gateway.type = GatewayDesc::Gateway;
    gateway.name = QStringLiteral("Gateway_1");
    gateway.ipaddr = QHostAddress(QStringLiteral("192.168.100.200"));
    gateway.parent = window->nodeRegistry().nodes.first();
    // The forms show their node's path: the longest name there is.
    GatewayDesc named = gateway;
    named.name = longestName();
    GatewayDesc xel = gateway;
    xel.type = GatewayDesc::Xel;
    xel.name = longestName();
    XelDesc xelSettings;
    xel.xelDesc = &xelSettings;
    NotificationSettings notifySettings;

    std::vector<std::function<QWidget *()>> makers = {
        [] { return new CalendarClean; },
        [] { return new About; },
        [] { return new LanguageChange; },
        [] { return new cl_addNode(QStringLiteral("Point_1")); },
        [] { return new addEditGat(QStringLiteral("Device_1")); },
        [&gateway] { return new editGat(&gateway); },
        [] { return new AddObjWizard; },
        [&named] { return new gatewayForm(&named); },
        [&named] {
            auto *form = new gatewayForm(&named);
            form->setSfpMode();
            return form;
        },
        [&xel] { return new XelForm(&xel); },
        [&notifySettings] {
            auto *dialog = new Notification(notifySettings);
            QSignalSpy searched(dialog, &Notification::searchFinished);
            // A modem whose name takes 20 characters, found after the
            // dialog showed (and after its search filled the list).
            dialog->show();
            QCoreApplication::processEvents();
            for (int i = 0; i < 100 && searched.isEmpty(); ++i)
                searched.wait(50);
            auto *modems = dialog->findChild<QComboBox *>(QStringLiteral("lineEdit_COM1"));
            modems->addItem(QStringLiteral("ACME Telecom GSM USB"));
            modems->setCurrentIndex(modems->count() - 1);
            return dialog;
        },
        [] { return new AcceptConfig(nullptr); },
    };
    // The box of the check of the whole file before the window, with each of
    // its texts.
    for (CheckProgress::Reason reason :
         {CheckProgress::NothingProvesTheLog, CheckProgress::FoundDamagedBefore})
        makers.push_back([reason] {
            auto *box = new StartCheckBox;
            box->showProgress(100, reason);
            return box;
        });
    // The box of the wait for another program that has the file open, with
    // the longest name the system gives a process (15 characters).
    makers.push_back([] {
        auto *box = new StartWaitBox;
        box->showHolder(OtherPrograms::Holder{true, 4194304, QStringLiteral("report-generato")}.describe(),
                        QStringLiteral("database.db3"));
        return box;
    });
    for (const auto &make : makers) {
        std::unique_ptr<QWidget> w(make());
        checkWindow(w.get(), faults);
    }
}

// The device forms docked as tabs of the main window, as the operator opens
// them, at `size`: every page is reached without scrolling sideways, the
// XEL-08 form's value fields and the gateway forms' value labels show the
// widest text each can be given whole (its start too: they are aligned right),
// the XEL-08 form's log stays in view, the lost-connection pages stand centred,
// and the SIP page's column numbers stay apart with every count of DSP cores
// and channels (checkSipPage), as the TDM page's timeslot numbers do
// (checkTdmPage).
void checkDockedForms(MainWindow *window, DockedDeviceForms &docked, const QHash<QString, QStringList> &xelTexts,
                      const QSize &size, QStringList *faults)
{
    showWindowAt(window, size, nullptr);
    checkTabsInView(window->deviceTab(), faults);
    XelForm *xelTab = docked.xelTab;
    for (BaseDevice *form : docked.forms()) {
        window->deviceTab()->setCurrentIndex(window->deviceTab()->indexOf(form));
        settle();
        std::function<void(QStringList *)> pageCheck;
        if (form == xelTab) {
            // The pages a controller's answers add (CTS probes, an electricity
            // meter) and the lost-connection page.
            QTabWidget *pages = xelTab->ui()->tabWidget;
            for (QWidget *page : {xelTab->ui()->tab_3, xelTab->ui()->tab_EM, xelTab->ui()->tab_lost_conn})
                if (pages->indexOf(page) < 0)
                    pages->addTab(page, page->objectName());
            fillWidestValues(xelTab, xelTexts);
            settle();
            pageCheck = [xelTab](QStringList *f) {
                checkReach(xelTab, f);
                checkLogInView(xelTab, xelTab->ui()->textEdit, f);
                checkCentred(xelTab->ui()->tab_lost_conn, {xelTab->ui()->label_33, xelTab->ui()->pushButton_acknowl}, f);
            };
        } else {
            auto *gateway = static_cast<gatewayForm *>(form);
            if (gateway->tabDeviceWidget->indexOf(gateway->tab_lost_conn) < 0)
                gateway->tabDeviceWidget->addTab(gateway->tab_lost_conn, QString());
            fillWidestLabels(gateway, gatewayValueTexts(gateway->sfpMode));
            settle();
            pageCheck = [gateway](QStringList *f) {
                checkReach(gateway, f);
                checkLogInView(gateway, gateway->textEdit, f);
                checkCentred(gateway->tab_lost_conn, {gateway->label_87, gateway->pushButton_4}, f);
            };
        }
        checkPages(window, form, faults, pageCheck);
        if (form != xelTab) {
            checkTdmPage(static_cast<gatewayForm *>(form), faults);
            checkSipPage(static_cast<gatewayForm *>(form), faults);
        }
    }
}

} // namespace

class TestTextsFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_folders.enter();
        QFont font = QApplication::font();
        font.setPointSize(10);
        QApplication::setFont(font);
    }

    // The station in each language at each font size the settings dialog
    // offers, its main window built once for all that is checked of it:
    // - the main window at its first size with every page, the settings
    //   dialog, and every other form and dialog made on its own;
    // - at the smallest and largest font, the live log at the window's first
    //   size and maximised: each of the longest lines it takes can be read
    //   whole (checkLogLines);
    // - the history page at both sizes (its date fields show the widest date
    //   and time they can be given whole);
    // - the device forms docked as tabs at both sizes (checkDockedForms);
    // - at the smallest and largest font, the box a XEL-08 form shows when a
    //   settings save did not reach its device, with the longest text it
    //   takes (the longest node name, and every setting a save over the link
    //   writes, some not sent and the others not confirmed), then the box of
    //   a save on a node without address and link, over the window at both
    //   sizes.
    void stationWindows_data() { addLanguageRows({8, 9, 10, 11}); }

    void stationWindows()
    {
        QFETCH(int, language);
        QFETCH(int, points);
        const bool widestFonts = points == 8 || points == 11;
        QStringList faults;
        {
            const StationLanguage station(m_catalogs, language, points);
            MainWindow window(nullptr, freePorts());
            QCOMPARE(QApplication::font().pointSize(), points);
            checkWindow(&window, &faults);
            checkWindow(window.settingDialog(), &faults);
            checkFormsAndDialogs(&window, &faults);

            DeviceTab *tabs = window.deviceTab();
            if (widestFonts) {
                auto *logPage = tabs->findChild<QWidget *>(QStringLiteral("tab_2"));
                for (const QString &line : longestLogLines(&window))
                    window.storeController()->eventLog().general(line);
                for (const QSize &size : windowSizes()) {
                    const qsizetype from = faults.size();
                    showWindowAt(&window, size, logPage);
                    checkLogLines(tabs, &faults);
                    markSize(&faults, from, size);
                }
            }

            auto *historyPage = tabs->findChild<QWidget *>(QStringLiteral("tab"));
            QVERIFY(historyPage);
            for (const QSize &size : windowSizes()) {
                const qsizetype from = faults.size();
                showWindowAt(&window, size, historyPage);
                checkVisible(&window, &faults);
                markSize(&faults, from, size);
            }

            DockedDeviceForms docked(&window, longestName(), QHostAddress(QStringLiteral("192.168.100.200")));
            QVERIFY(!docked.xelTab->widgetsBuilt());
            const QHash<QString, QStringList> xelTexts = valueTexts(docked.xelTab);
            docked.dock();
            for (const QSize &size : windowSizes()) {
                const qsizetype from = faults.size();
                checkDockedForms(&window, docked, xelTexts, size, &faults);
                markSize(&faults, from, size);
            }

            if (widestFonts) {
                XelForm *form = docked.xelTab;
                const QStringList settings = XelLinkSave::settingsOf(XelLinkSettings().frames());
                QCOMPARE(settings.size(), 15);
                for (const QSize &size : windowSizes()) {
                    const qsizetype from = faults.size();
                    showWindowAt(&window, size, form);
                    XelLinkSave::Report cut;
                    cut.unconfirmed = settings.mid(0, 7);
                    cut.notSent = settings.mid(7);
                    form->linkSession().tellSaveCutShort(cut);
                    settle();
                    auto *box = form->findChild<QMessageBox *>(QStringLiteral("linkSaveBox"));
                    QVERIFY(box && box->isVisible());
                    for (const QString &setting : settings)
                        QVERIFY2(box->text().contains(setting), qPrintable(setting));
                    checkMessageBox(box, size, &faults);

                    // The node has neither an address nor a link.
                    docked.xel.ipaddr = QHostAddress();
                    form->clearIpAddressEdit();
                    QVERIFY(QMetaObject::invokeMethod(form, "on_pushButton_3_clicked"));
                    settle();
                    QCOMPARE(form->findChildren<QMessageBox *>(QStringLiteral("linkSaveBox")).size(), 1);
                    // (The save took the name as the settings page holds it.)
                    QVERIFY2(box->isVisible() && box->text().startsWith(docked.xel.name + QLatin1Char(':')),
                             qPrintable(box->text()));
                    QVERIFY(!box->text().contains(settings.first()));
                    checkMessageBox(box, size, &faults);
                    markSize(&faults, from, size);
                }
            }
        }
        printFaults(&faults);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(faults.size())));
    }

    // The XEL-08 window on its own (the tab area's "open in a window") made as
    // narrow and low as it lets itself be: its pages scroll up and down, and
    // every value field still shows the widest text the form can put there.
    void xelFormAtItsLeast_data() { addLanguageRows({8, 11}); }

    void xelFormAtItsLeast()
    {
        QFETCH(int, language);
        QFETCH(int, points);
        m_catalogs.use(language);
        QStringList faults;
        {
            SettingDialog settings;
            settings.fontSize = points;
            XelDesc record;
            GatewayDesc node = xelNode(longestName(), &record);
            XelForm form(&node);
            const QHash<QString, QStringList> texts = valueTexts(&form);
            form.applySettings(&settings);
            showUnpainted(&form);
            QTabWidget *pages = form.ui()->tabWidget;
            for (QWidget *page : {form.ui()->tab_3, form.ui()->tab_EM, form.ui()->tab_lost_conn})
                pages->addTab(page, page->objectName());
            fillWidestValues(&form, texts);
            settle();
            form.resize(form.minimumSizeHint());
            settle();
            checkPages(&form, &form, &faults);
        }
        printFaults(&faults);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(faults.size())));
    }

    // Every information box the station shows, with the longest text it can
    // be given (the widest address, the longest name), in the three languages
    // at the smallest and largest font: its text wraps within the box, whose
    // width the toolkit stops (at the screen's width less 480 pixels, 1000 at
    // most), and reads whole; no line runs past the box's edge; the box is
    // wide enough for its title in a window's title bar.
    void infoBoxesWrap_data() { addLanguageRows({8, 11}); }

    void infoBoxesWrap()
    {
        QFETCH(int, language);
        QFETCH(int, points);
        const StationLanguage station(m_catalogs, language, points);
        const auto tr = [](const char *context, const char *text) { return QCoreApplication::translate(context, text); };
        const QString title = tr("pageWizard1", "XEL Dozidez");
        const QList<QPair<QString, QString>> boxes{
            {title, tr("pageWizard1", "No XEL-08 answered at %1, so nothing has been added. Check the address, or "
                                      "add the device with its parameters set manually.")
                        .arg(QStringLiteral("255.255.255.255"))},
            {title, tr("pageWizard1", "The object \"%1\" was removed while this window was open, so the device "
                                      "cannot be added there. Cancel and add the device again.")
                        .arg(longestName())},
            {tr("SettingDialog", "Changing the language"),
             tr("SettingDialog", "Changing the language will take effect \n after the program is restarted!")},
            {title, tr("QObject", "IP address already exists")},
            {title, tr("QObject", "Bad IP address")},
            {title, tr("addEditGat", "Enter the correct IP address")},
            {title, tr("cl_addNode", "The field can not be empty!")},
            // The start's refusals of the database, as the error box words them.
            {tr("MainWindow", "Error"),
             tr("MainWindow", "Error open the database") + QStringLiteral("\r\n")
                 + tr("MainWindow", "The disk that holds the database is full: the station could store no event. "
                                    "Nothing has been changed. Make room on the disk and start the station again.")
                 + QStringLiteral("\r\n") + tr("EventStore", "the disk that holds \"%1\" is full: %2")
                                               .arg(QStringLiteral("/home/operator/XEL Dozidez/run/database.db3"),
                                                    QStringLiteral("No space left on device"))},
            // The longest refusal with its step: a log or index the engine
            // could open only for reading.
            {tr("MainWindow", "Error"),
             tr("MainWindow", "Error open the database") + QStringLiteral("\r\n")
                 + tr("EventStore", "the engine can open \"%1\" only for reading: %2")
                       .arg(QStringLiteral("/home/operator/XEL Dozidez/run/database.db3"),
                            tr("StoreEngine", "the engine opened the file read-only"))
                 + QStringLiteral("\r\n")
                 + tr("EventStore", "Let the user who runs the station read and write \"%1\" and the files beside "
                                    "it (\"%2\", \"%3\"): move away whatever of them is no plain file; then start "
                                    "the station again.")
                       .arg(QStringLiteral("/home/operator/XEL Dozidez/run/database.db3"),
                            QStringLiteral("/home/operator/XEL Dozidez/run/database.db3-wal"),
                            QStringLiteral("/home/operator/XEL Dozidez/run/database.db3-shm"))},
            {tr("MainWindow", "Error"),
             tr("MainWindow", "Error open the database") + QStringLiteral("\r\n")
                 + tr("StoreSchema", "\"%1\" is of a newer file format (read version %2) and cannot be read")
                       .arg(QStringLiteral("/home/operator/XEL Dozidez/run/database.db3"))
                       .arg(3)
                 + QStringLiteral("\r\n")
                 + tr("StoreSchema", "Open \"%1\" with the program that wrote it, or put a copy of the station's "
                                     "database in its place (the copies lie in the folders listed under \"Back up "
                                     "to:\" in the settings); then start the station again.")
                       .arg(QStringLiteral("/home/operator/XEL Dozidez/run/database.db3"))},
        };
        // The screen the boxes size themselves to (the toolkit stops a box at
        // its width less 480 pixels, 1000 at most).
        qInfo() << "screen" << QGuiApplication::primaryScreen()->availableGeometry();
        QStringList faults;
        for (const auto &box : boxes) {
            bool seen = false;
            // The box runs its own loop: it is looked at once it shows (at the
            // loop's first turns), then closed.
            QTimer look;
            look.setInterval(0);
            QElapsedTimer waited;
            waited.start();
            QObject::connect(&look, &QTimer::timeout, &look, [&] {
                auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                if (!shown && waited.elapsed() < 5000)
                    return;
                look.stop();
                if (!shown)
                    return;
                seen = true;
                checkInfoBox(shown, box.second, &faults);
                shown->accept();
            });
            look.start();
            showInfoBox(box.first, box.second);
            QVERIFY2(seen, qPrintable(box.second));
        }
        printFaults(&faults);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(faults.size())));
    }

private:
    WindowTestFolders m_folders;
    StationCatalogs m_catalogs;
};

QTEST_MAIN(TestTextsFit)
#include "tst_textsfit.moc"
