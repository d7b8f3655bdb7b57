// Every form and dialog of the station, in English, Ukrainian and Russian (the
// catalogs installed the way main installs them, at the application font main
// sets): no label, button or calendar heading shows its text cut.
#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStyleOptionButton>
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
#include "app/calendarclean.h"
#include "app/languagechange.h"
#include "app/mainwindow.h"
#include "app/settingdialog.h"
#include "app/stationtranslations.h"
#include "gateway/gatewayform.h"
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

void checkVisible(QWidget *top, QStringList *faults)
{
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

// Shows the window and every page of its tab and stacked widgets in turn.
void checkWindow(QWidget *top, QStringList *faults)
{
    top->show();
    QCoreApplication::processEvents();
    checkVisible(top, faults);
    for (QStackedWidget *stack : top->findChildren<QStackedWidget *>()) {
        const int before = stack->currentIndex();
        for (int i = 0; i < stack->count(); ++i) {
            stack->setCurrentIndex(i);
            QCoreApplication::processEvents();
            checkVisible(top, faults);
        }
        stack->setCurrentIndex(before);
    }
    if (auto *wizard = qobject_cast<QWizard *>(top)) {
        for (int guard = 0; guard < 10 && wizard->currentPage() && !wizard->currentPage()->isFinalPage(); ++guard) {
            const int id = wizard->currentId();
            wizard->next();
            QCoreApplication::processEvents();
            if (wizard->currentId() == id)
                break;
            checkVisible(top, faults);
        }
    }
    top->hide();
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
        QTest::newRow("English") << 0;
        QTest::newRow("Ukrainian") << 1;
        QTest::newRow("Russian") << 2;
    }

    void everyFormAndDialog()
    {
        QFETCH(int, language);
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
            gateway.parent = window.nodeList.first();
            GatewayDesc xel = gateway;
            xel.type = GatewayDesc::Xel;
            xel.name = QStringLiteral("XEL_1");
            XelDesc xelSettings;
            xel.xelDesc = &xelSettings;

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
                [] { return new AcceptConfig(nullptr); },
            };
            for (const auto &make : makers) {
                std::unique_ptr<QWidget> w(make());
                checkWindow(w.get(), &faults);
            }
        }
        QCoreApplication::removeTranslator(&program);
        QCoreApplication::removeTranslator(&toolkit);
        faults.removeDuplicates();
        QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("\n") + faults.join(QLatin1Char('\n'))));
    }

private:
    QTemporaryDir m_config;
    QTemporaryDir m_work;
};

QTEST_MAIN(TestTextsFit)
#include "tst_textsfit.moc"
