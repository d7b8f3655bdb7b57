// Every form and dialog of the station, in English, Ukrainian and Russian (the
// catalogs installed the way main installs them, at the application font main
// sets): no label, button, combo box, line edit or calendar heading shows its
// text cut, no widget a layout manages is smaller than its least size and no
// two sibling widgets overlap. The device forms are also walked page by page as
// the operator sees them, docked as tabs of the main window at its first size
// and maximised, at every font size the settings dialog offers.
#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QTranslator>
#include <QWizard>

#include <functional>
#include <memory>

#include "app/about.h"
#include "forms/calendarclean.h"
#include "app/languagechange.h"
#include "app/mainwindow.h"
#include "forms/settingdialog.h"
#include "app/stationtranslations.h"
#include "gateway/gatewayform.h"
#include "notify/notification.h"
#include "store/devicetab.h"
#include "peerprocess.h"
#include "stationports_test.h"
#include "tree/addeditgat.h"
#include "tree/addobjwizard.h"
#include "tree/cl_addnode.h"
#include "tree/editgat.h"
#include "tree/gatewaydesc.h"
#include "xel/acceptconfig.h"
#include "xel/xeldesc.h"
#include "xel/xelform.h"
#include "xel/xelform_ui.h"

namespace {

QString withoutMnemonic(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return text;
}

int plainWidth(const QFontMetrics &fm, const QString &text)
{
    int width = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        width = qMax(width, fm.horizontalAdvance(line));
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
    const int needed = labelTextWidth(label);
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
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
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

// A line edit that shows its whole text (read-only value fields, fixed texts).
void checkLineEdit(QLineEdit *edit, QStringList *faults)
{
    if (edit->text().isEmpty() || edit->echoMode() != QLineEdit::Normal || qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
        return;
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.rect = edit->rect();
    opt.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit) : 0;
    const QMargins margins = edit->textMargins();
    // QLineEdit keeps a horizontal margin of 2 px inside its contents rect.
    const int available = edit->style()->subElementRect(QStyle::SE_LineEditContents, &opt, edit).width()
                          - margins.left() - margins.right() - 4;
    const int needed = edit->fontMetrics().horizontalAdvance(edit->text());
    if (needed > available)
        *faults << QStringLiteral("%1 \"%2\": %3 px in %4 px").arg(where(edit), edit->text()).arg(needed).arg(available);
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
    for (QWidget *w : std::as_const(widgets)) {
        if (!w->isVisible() || w->isWindow())
            continue;
        QLayout *layout = managingLayout(w);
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
            if (!sibling || !sibling->isVisible() || sibling->isWindow() || !(managingLayout(sibling) || placedByHand(sibling)))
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

// Lets the posted layout requests run: a change of page or font travels up
// through the layouts (and a scroll area) one round at a time.
void settle()
{
    for (int round = 0; round < 5; ++round)
        QCoreApplication::processEvents();
}

// Shows every page of the stacked widgets under `pages` in turn and checks
// the whole window `top` on each.
void checkPages(QWidget *top, QWidget *pages, QStringList *faults)
{
    checkVisible(top, faults);
    for (QStackedWidget *stack : pages->findChildren<QStackedWidget *>()) {
        if (!stack->isVisible())
            continue;
        const int before = stack->currentIndex();
        for (int i = 0; i < stack->count(); ++i) {
            stack->setCurrentIndex(i);
            settle();
            checkVisible(top, faults);
        }
        stack->setCurrentIndex(before);
        settle();
    }
}

// Shows the window and every page of its tab and stacked widgets in turn.
void checkWindow(QWidget *top, QStringList *faults)
{
    top->show();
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

// Every fault on a line of its own (a long list would be cut in one message).
void printFaults(QStringList *faults)
{
    faults->removeDuplicates();
    for (const QString &fault : std::as_const(*faults))
        qInfo().noquote() << fault;
}

} // namespace

class TestTextsFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qRegisterMetaType<GatewayDesc *>("GatewayDesc*");
        QVERIFY(m_config.isValid() && m_work.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
        QVERIFY(QDir::setCurrent(m_work.path()));
        QFont font = QApplication::font();
        font.setPointSize(10);
        QApplication::setFont(font);
    }

    void everyFormAndDialog_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("points");
        const QStringList languages{QStringLiteral("English"), QStringLiteral("Ukrainian"), QStringLiteral("Russian")};
        for (int language = 0; language < languages.size(); ++language) {
            QTest::newRow(qPrintable(languages.at(language))) << language << 10;
            // The other font sizes the settings dialog offers.
            for (int points : {8, 9, 11})
                QTest::addRow("%s %d pt", qPrintable(languages.at(language)), points) << language << points;
        }
    }

    void everyFormAndDialog()
    {
        QFETCH(int, language);
        QFETCH(int, points);
        const QFont appFont = QApplication::font();
        QFont font = appFont;
        font.setPointSize(points);
        QApplication::setFont(font);
        QTranslator toolkit;
        QTranslator program;
        StationTranslations::install(language, toolkit, program);
        QStringList faults;
        {
            MainWindow window(nullptr, freePorts());
            checkWindow(&window, &faults);
            checkWindow(window.settingDialog, &faults);

            GatewayDesc gateway;
            gateway.type = GatewayDesc::Gateway;
            gateway.name = QStringLiteral("Gateway_1");
            gateway.ipaddr = QHostAddress(QStringLiteral("192.168.100.200"));
            gateway.parent = window.nodeRegistry.nodes.first();
            GatewayDesc xel = gateway;
            xel.type = GatewayDesc::Xel;
            xel.name = QStringLiteral("XEL_1");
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
                [&gateway] { return new gatewayForm(&gateway); },
                [&gateway] {
                    auto *form = new gatewayForm(&gateway);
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
            for (const auto &make : makers) {
                std::unique_ptr<QWidget> w(make());
                checkWindow(w.get(), &faults);
            }
        }
        QCoreApplication::removeTranslator(&program);
        QCoreApplication::removeTranslator(&toolkit);
        QApplication::setFont(appFont);
        printFaults(&faults);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(faults.size())));
    }

    // The device forms docked as tabs of a real main window, as the operator
    // opens them, at the window's first size and maximised on a 1920 x 1080
    // screen, at each font size the settings dialog offers.
    void dockedForms_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("points");
        QTest::addColumn<QSize>("windowSize");
        const QStringList languages{QStringLiteral("English"), QStringLiteral("Ukrainian"), QStringLiteral("Russian")};
        for (int language = 0; language < languages.size(); ++language)
            for (int points = 8; points <= 11; ++points)
                // Maximised: the screen less the title bar and the panel.
                for (const QSize &size : {QSize(1300, 710), QSize(1920, 1020)})
                    QTest::addRow("%s %d pt %dx%d", qPrintable(languages.at(language)), points, size.width(), size.height())
                        << language << points << size;
    }

    void dockedForms()
    {
        QFETCH(int, language);
        QFETCH(int, points);
        QFETCH(QSize, windowSize);
        QTranslator toolkit;
        QTranslator program;
        StationTranslations::install(language, toolkit, program);
        const QFont appFont = QApplication::font();
        QStringList faults;
        {
            MainWindow window(nullptr, freePorts());
            window.settingDialog->fontSize = points;
            window.sltGlbSttChng();
            window.resize(windowSize);
            window.show();
            settle();

            GatewayDesc gateway;
            gateway.type = GatewayDesc::Gateway;
            gateway.name = QStringLiteral("Gateway_1");
            gateway.ipaddr = QHostAddress(QStringLiteral("192.168.100.200"));
            gateway.parent = window.nodeRegistry.nodes.first();
            GatewayDesc sfp = gateway;
            sfp.name = QStringLiteral("SFP_1");
            GatewayDesc xel = gateway;
            xel.type = GatewayDesc::Xel;
            xel.name = QStringLiteral("XEL_1");
            XelDesc xelSettings;
            xel.xelDesc = &xelSettings;

            auto *gatewayTab = new gatewayForm(&gateway);
            auto *sfpTab = new gatewayForm(&sfp);
            sfpTab->setSfpMode();
            auto *xelTab = new XelForm(&xel);
            const QList<BaseDevice *> forms{gatewayTab, sfpTab, xelTab};
            for (BaseDevice *form : forms) {
                form->applySettings(window.settingDialog);
                window.deviceTab->addTab(form, form->desc->name);
            }
            for (BaseDevice *form : forms) {
                window.deviceTab->setCurrentIndex(window.deviceTab->indexOf(form));
                settle();
                if (form == xelTab) {
                    // The pages a controller's answers add (CTS probes, an
                    // electricity meter) and the lost-connection page.
                    QTabWidget *pages = xelTab->ui->tabWidget;
                    for (QWidget *page : {xelTab->ui->tab_3, xelTab->ui->tab_EM, xelTab->ui->tab_lost_conn})
                        if (pages->indexOf(page) < 0)
                            pages->addTab(page, page->objectName());
                    settle();
                }
                checkPages(&window, form, &faults);
            }
            for (BaseDevice *form : forms)
                delete form;
        }
        QCoreApplication::removeTranslator(&program);
        QCoreApplication::removeTranslator(&toolkit);
        QApplication::setFont(appFont);
        printFaults(&faults);
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 faults").arg(faults.size())));
    }

private:
    QTemporaryDir m_config;
    QTemporaryDir m_work;
};

QTEST_MAIN(TestTextsFit)
#include "tst_textsfit.moc"
