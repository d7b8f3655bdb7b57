#include "history/devicetab.h"

#include <QLabel>

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QFontMetrics>
#include <QListView>
#include <QDesktopServices>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QSplitter>
#include <QTabBar>
#include <QUrl>
#include <QtDebug>

#include "core/gatewaydesc.h"
#include "forms/accessiblenames.h"
#include "forms/datefields.h"
#include "forms/plaintooltip.h"
#include "snmp/basedevice.h"
#include "history/loglistmodel.h"
#include "history/logviewdelegate.h"
#include "history/multilistwidget.h"
#include "store/storerows.h"
#include "ui_devicetab.h"

namespace {

const char formScrollName[] = "deviceFormScroll";
const char designedWidth[] = "dozDesignedWidth";

// The scroll area a device form is docked in, or null.
QScrollArea *formScroll(const QWidget *page)
{
    auto *scroll = qobject_cast<QScrollArea *>(const_cast<QWidget *>(page));
    return scroll && scroll->objectName() == QLatin1String(formScrollName) ? scroll : nullptr;
}

QScrollArea *scrollOfForm(const QWidget *form)
{
    const QWidget *viewport = form ? form->parentWidget() : nullptr;
    QScrollArea *scroll = viewport ? formScroll(viewport->parentWidget()) : nullptr;
    return scroll && scroll->widget() == form ? scroll : nullptr;
}

// A splitter does not tell its parent's layout when the least size of one of
// its panes changes (a form's pages are built on first show, fonts and texts
// change later), so the layout would keep the old least size and squeeze the
// panes. This passes such a change on, for every splitter of a docked form.
class SplitterHintRelay : public QObject
{
public:
    explicit SplitterHintRelay(QObject *parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (auto *splitter = qobject_cast<QSplitter *>(watched)) {
            if (event->type() == QEvent::LayoutRequest)
                splitter->updateGeometry();
        } else if (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest) {
            for (QSplitter *splitter : watched->findChildren<QSplitter *>()) {
                if (m_watched.contains(splitter))
                    continue;
                m_watched << splitter;
                splitter->installEventFilter(this);
                splitter->updateGeometry();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QList<QPointer<QSplitter>> m_watched;
};

BaseDevice *deviceAt(const DeviceTab *tabs, int index)
{
    return qobject_cast<BaseDevice *>(tabs->widget(index));
}

QWidget *innerTabs(QWidget *form)
{
    return form->findChild<QTabWidget *>();
}

} // namespace

DeviceTab::DeviceTab(QWidget *parent) : QTabWidget(parent), ui(new Ui_devTab)
{
    iconStopped = QIcon(QStringLiteral(":/resource/icons8-circle-grey-40.png"));
    iconAlarm = QIcon(QStringLiteral(":/resource/icons8-circle-red-40.png"));
    iconNormal = QIcon(QStringLiteral(":/resource/icons8-circle-green-40.png"));

    ui->setupUi(this);
    // The filter captions keep their least widths but never cut their
    // (translated) texts, at any font size.
    for (QLabel *label : {ui->label, ui->label_3, ui->label_4}) {
        label->setMaximumWidth(QWIDGETSIZE_MAX);
        label->setProperty(designedWidth, label->minimumWidth());
    }
    m_captionsPlaced = true;
    fitCaptions();
    // The history's dates by their captions ("Date from:", " to:").
    AccessibleNames::name(ui->dateTimeEdit, {ui->label_3->text()});
    AccessibleNames::name(ui->dateTimeEdit_2, {ui->label_4->text()});
    connect(this, &QTabWidget::tabCloseRequested, this, &DeviceTab::removeRootTab);
    connect(this, &QTabWidget::currentChanged, this, &DeviceTab::tabSelect);

    const auto makeBox = [this](int kind) {
        auto *box = new MultiListWidget;
        box->setObjectName(kind == HistoryQuery::GatewayKind ? QStringLiteral("eventFilterGateway")
                           : kind == HistoryQuery::XelKind   ? QStringLiteral("eventFilterXel")
                                                             : QStringLiteral("eventFilterAll"));
        box->addItems(HistoryQuery::filterItems(kind));
        if (kind != HistoryQuery::GatewayKind) // "CTS" is the one translated item text
            box->setItemText(box->count() - 1, tr("CTS"));
        ui->gridLayout_2->addWidget(box, 1, 1);
        return box;
    };
    gatewayFilterBox = makeBox(HistoryQuery::GatewayKind);
    xelFilterBox = makeBox(HistoryQuery::XelKind);
    allFilterBox = makeBox(HistoryQuery::AllKind);
    gatewayFilterBox->hide();
    xelFilterBox->hide();
    allFilterBox->show();
    currentFilterBox = allFilterBox;
    filterKind = HistoryQuery::AllKind;
    // A screen reader reads each filter by its caption ("Device:", "Event:";
    // the device filter's is its buddy in the designer form), a combo box
    // otherwise only by what it shows.
    ui->label_2->setBuddy(allFilterBox);

    // The date range in the station's language.
    DateFields::localise(ui->dateTimeEdit);
    DateFields::localise(ui->dateTimeEdit_2);
    const QDate today = QDate::currentDate();
    ui->dateTimeEdit->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    ui->dateTimeEdit_2->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    historyShown = true;
    logShown = true;
    ui->comboBox_dev->insertItem(0, QStringLiteral("All"), 0);
    ui->comboBox_dev->setCurrentIndex(0);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &DeviceTab::respConextMenu);
    actOpenWindow = new QAction(tr("Open on the new window"), this);
    actConfirmAlarm = new QAction(tr("Confirm alarm"), this);
    actWebInterface = new QAction(tr("WEB interface"), this);
    connect(actOpenWindow, &QAction::triggered, this, &DeviceTab::createForm);
    connect(actConfirmAlarm, &QAction::triggered, this, &DeviceTab::confirmAlarm);
    connect(actWebInterface, &QAction::triggered, this, &DeviceTab::sltOpenWEB);
    connect(ui->pushButton_Print, &QPushButton::clicked, this, &DeviceTab::SLOT_pushButton_Print);
    menuFormKind = 0;
}

void DeviceTab::fitCaptions()
{
    for (QLabel *label : {ui->label, ui->label_3, ui->label_4})
        label->setMinimumWidth(qMax(label->property(designedWidth).toInt(), label->sizeHint().width()));
}

void DeviceTab::changeEvent(QEvent *event)
{
    // The captions' fonts changed with the tab area's (its children's first).
    if (m_captionsPlaced && (event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange))
        fitCaptions();
    // The device tabs' names cut anew at the new font.
    if (event->type() == QEvent::FontChange)
        for (int i = 0; i < count(); ++i)
            if (const QVariant name = tabBar()->tabData(i); name.typeId() == QMetaType::QString)
                setDeviceTabText(i, name.toString());
    QTabWidget::changeEvent(event);
}

DeviceTab::~DeviceTab()
{
    // The forms go with the tab area: their tabs need not be removed.
    for (QScrollArea *scroll : findChildren<QScrollArea *>(QLatin1String(formScrollName)))
        if (QWidget *form = scroll->widget())
            disconnect(form, &QObject::destroyed, scroll, nullptr);
    delete ui;
}

int DeviceTab::addTab(QWidget *page, const QString &label)
{
    if (!qobject_cast<BaseDevice *>(page))
        return QTabWidget::addTab(page, label);
    const int index = QTabWidget::addTab(dockedForm(page), label);
    setDeviceTabText(index, label);
    return index;
}

void DeviceTab::setDeviceTabText(int index, const QString &name)
{
    tabBar()->setTabData(index, name);
    const QFontMetrics fm(tabBar()->font());
    setTabText(index, fm.elidedText(name, Qt::ElideRight, fm.averageCharWidth() * DeviceTabLetters));
    setTabToolTip(index, plainToolTip(name));
    nameDeviceTab(index);
}

// A device tab is read by its whole name and the state its dot shows: the grey
// dot a stopped device, the red one an alarm (a lost connection said as such);
// a green dot on a tab that still blinks, an alarm that has ended and is not
// confirmed yet. A name that stays is not told again.
void DeviceTab::nameDeviceTab(int index)
{
    const QVariant name = tabBar()->tabData(index);
    if (name.typeId() != QMetaType::QString)
        return;
    using AccessibleNames::DeviceState;
    const BaseDevice *form = deviceAt(this, index);
    const GatewayDesc *desc = form ? form->desc() : nullptr;
    DeviceState state = DeviceState::Normal;
    if (desc && !desc->stopComm)
        state = DeviceState::Stopped;
    else if (form && (form->alarmFlags() & BaseDevice::LostBit))
        state = DeviceState::Lost;
    else if (form && form->alarmFlags() != 0)
        state = DeviceState::Alarm;
    else if (desc && desc->alarmOn)
        state = DeviceState::AlarmEnded;
    const QString said = AccessibleNames::withState(name.toString(), state);
    if (tabBar()->accessibleTabName(index) != said)
        tabBar()->setAccessibleTabName(index, said);
}

QScrollArea *DeviceTab::dockedForm(QWidget *page)
{
    QScrollArea *scroll = scrollOfForm(page);
    if (!scroll) {
        scroll = new QScrollArea;
        scroll->setObjectName(QLatin1String(formScrollName));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // The designer minimum of a form is below what its pages need: the
        // layouts' own minimum decides where the scroll bars appear.
        page->setMinimumSize(0, 0);
        scroll->setWidget(page);
        page->installEventFilter(new SplitterHintRelay(scroll));
        // A form deleted while docked takes its tab with it.
        connect(page, &QObject::destroyed, scroll, [this, scroll] {
            const int index = QTabWidget::indexOf(scroll);
            if (index >= 0)
                removeTab(index);
            scroll->deleteLater();
        });
    }
    return scroll;
}

int DeviceTab::indexOf(const QWidget *page) const
{
    if (const QScrollArea *scroll = scrollOfForm(page))
        return QTabWidget::indexOf(const_cast<QScrollArea *>(scroll));
    return QTabWidget::indexOf(const_cast<QWidget *>(page));
}

QWidget *DeviceTab::widget(int index) const
{
    QWidget *page = QTabWidget::widget(index);
    if (QScrollArea *scroll = formScroll(page))
        return scroll->widget();
    return page;
}

QWidget *DeviceTab::currentWidget() const
{
    return widget(currentIndex());
}

void DeviceTab::releaseForm(QWidget *form)
{
    QScrollArea *scroll = scrollOfForm(form);
    if (!scroll)
        return;
    disconnect(form, &QObject::destroyed, scroll, nullptr);
    const int index = QTabWidget::indexOf(scroll);
    if (index >= 0)
        removeTab(index);
    scroll->takeWidget();
    delete scroll;
}

void DeviceTab::setTabColor(int index, const QColor &color)
{
    if (index >= 0 && index < count())
        tabBar()->setTabTextColor(index, color);
}

void DeviceTab::setTabStateIcon(GatewayDesc *desc)
{
    if (!desc || !desc->form)
        return;
    const int index = indexOf(desc->form);
    if (index < 0)
        return;
    if (!desc->stopComm)
        setTabIcon(index, iconStopped);
    else if (desc->form->alarmFlags() != 0)
        setTabIcon(index, iconAlarm);
    else
        setTabIcon(index, iconNormal);
    nameDeviceTab(index);
}

void DeviceTab::addDeviceToCombo(GatewayDesc *desc)
{
    if (!desc || desc->type == GatewayDesc::Object)
        return;
    ui->comboBox_dev->addItem(desc->name, QVariant::fromValue(desc));
}

static int comboIndexOf(QComboBox *combo, GatewayDesc *desc)
{
    for (int i = 1; i < combo->count(); ++i)
        if (combo->itemData(i).value<GatewayDesc *>() == desc)
            return i;
    return -1;
}

void DeviceTab::renameDeviceInCombo(GatewayDesc *desc)
{
    if (!desc)
        return;
    const int i = comboIndexOf(ui->comboBox_dev, desc);
    if (i > 0)
        ui->comboBox_dev->setItemText(i, desc->name);
    if (desc->form && desc->form->tabIndex() != -1) {
        const int tab = indexOf(desc->form);
        if (tab >= 0)
            setDeviceTabText(tab, desc->name);
    }
}

void DeviceTab::removeDeviceFromCombo(GatewayDesc *desc)
{
    const int i = comboIndexOf(ui->comboBox_dev, desc);
    if (i > 0)
        ui->comboBox_dev->removeItem(i);
}

void DeviceTab::setLogModels(LogListModel *historyModel, LogListModel *logModel)
{
    ui->textEdit->setModel(historyModel);
    ui->textEdit_2->setModel(logModel);
    // Every row is one line: the lists need not measure each of their many rows.
    ui->textEdit->setUniformItemSizes(true);
    ui->textEdit_2->setUniformItemSizes(true);
    connect(this, &DeviceTab::signClrHist, historyModel, &LogListModel::slotClrHist);
    connect(this, &DeviceTab::signClrLog, logModel, &LogListModel::slotClrHist);
    // A line is never wrapped: each row is as wide as the widest line, a line
    // that passes the edge ends in "…" and shows whole in its tooltip, and the
    // list scrolls sideways, a pixel at a time, to its end.
    for (QListView *list : {ui->textEdit, ui->textEdit_2}) {
        list->setItemDelegate(new LogViewDelegate(this));
        list->setWordWrap(false);
        list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

void DeviceTab::showHistoryTabs()
{
    if (!historyShown) {
        insertTab(0, ui->tab, tr("History"));
        historyShown = true;
    }
    if (!logShown) {
        insertTab(1, ui->tab_2, tr("Log"));
        logShown = true;
    }
    setCurrentIndex(0);
}

void DeviceTab::tabSelect(int index)
{
    qDebug() << "DeviceTab" << "tabSelect";
    for (int i = 0; i < count(); ++i) {
        BaseDevice *form = deviceAt(this, i);
        if (!form)
            continue;
        if (i != index || form->kind() == BaseDevice::Kind::Plain) {
            form->switchTransmit();
            continue;
        }
        form->shownInTab();
        if (form->desc())
            emit sgnlSwitchTree(form->desc());
    }
}

void DeviceTab::removeRootTab(int index)
{
    QWidget *page = widget(index);
    if (!page)
        return;
    if (BaseDevice *form = qobject_cast<BaseDevice *>(page)) {
        if (!form->confirmClose())
            return;
        form->setTabIndex(-1);
        form->switchTransmit();
        removeTab(index);
        return;
    }
    if (page == ui->tab) {
        removeTab(index);
        historyShown = false;
    } else if (page == ui->tab_2) {
        removeTab(index);
        logShown = false;
    }
}

void DeviceTab::on_comboBox_dev_currentIndexChanged(int index)
{
    if (!gatewayFilterBox)
        return; // the designer form is still being built
    MultiListWidget *show = nullptr;
    int kind = filterKind;
    if (index == 0) {
        show = allFilterBox;
        kind = HistoryQuery::AllKind;
    } else {
        const QVariant data = ui->comboBox_dev->itemData(index);
        if (!data.canConvert<GatewayDesc *>())
            return;
        GatewayDesc *desc = data.value<GatewayDesc *>();
        if (!desc)
            return;
        if (desc->type == GatewayDesc::Gateway || desc->type == GatewayDesc::Converter) {
            show = gatewayFilterBox;
            kind = HistoryQuery::GatewayKind;
        } else if (desc->type == GatewayDesc::Xel) {
            show = xelFilterBox;
            kind = HistoryQuery::XelKind;
        } else {
            return;
        }
    }
    for (MultiListWidget *box : {gatewayFilterBox, xelFilterBox, allFilterBox})
        box->setVisible(box == show);
    ui->label_2->setBuddy(show); // "Event:" captions the box that shows
    currentFilterBox = show;
    filterKind = kind;
}

void DeviceTab::on_pushButton_2_clicked()
{
    const QDateTime from = ui->dateTimeEdit->dateTime();
    const QDateTime to = ui->dateTimeEdit_2->dateTime();
    const int index = ui->comboBox_dev->currentIndex();
    GatewayDesc *desc = index > 0 ? ui->comboBox_dev->itemData(index).value<GatewayDesc *>() : nullptr;
    const QList<int> rows = currentFilterBox ? currentFilterBox->checkedRows() : QList<int>();
    for (int r : rows)
        qDebug() << __FILE__ << __LINE__ << "ComboBox:" << currentFilterBox->itemText(r);
    const SqlStatement query = HistoryQuery::build(from, to, filterKind, rows, desc ? desc->id : 0, desc == nullptr);
    qDebug() << __FILE__ << __LINE__ << "Request:" << query.text;
    emit hist_request(query);
}

void DeviceTab::SLOT_pushButton_Print()
{
    emit signHistPrint();
}

void DeviceTab::on_pushButton_clicked()
{
    emit signClrHist();
}

void DeviceTab::on_pushButton_3_clicked()
{
    emit signClrLog();
}

QMenu *DeviceTab::buildContextMenu(int tabIndex)
{
    BaseDevice *form = deviceAt(this, tabIndex);
    if (!form || form->kind() == BaseDevice::Kind::Plain)
        return nullptr;
    menuFormKind = int(form->kind());
    menuTabIndex = tabIndex;
    delete contextMenu;
    contextMenu = new QMenu(this);
    contextMenu->addAction(actOpenWindow);
    contextMenu->addAction(actConfirmAlarm);
    contextMenu->addAction(actWebInterface);
    return contextMenu;
}

void DeviceTab::respConextMenu(const QPoint &pos)
{
    if (childAt(pos) != tabBar())
        return;
    const int tab = tabBar()->tabAt(tabBar()->mapFrom(this, pos));
    if (tab < 0)
        return;
    if (QMenu *menu = buildContextMenu(tab))
        menu->exec(QCursor::pos());
}

void DeviceTab::createForm()
{
    qDebug() << "createForm";
    BaseDevice *form = deviceAt(this, menuTabIndex);
    if (!form || menuFormKind == int(BaseDevice::Kind::Plain)) {
        menuFormKind = 0;
        return;
    }
    auto *inner = qobject_cast<QTabWidget *>(innerTabs(form));
    const int innerIndex = inner ? inner->currentIndex() : 0;
    if (!form->confirmClose()) {
        menuFormKind = 0;
        return;
    }
    form->setTabIndex(-1);
    form->switchTransmit();
    releaseForm(form);
    if (inner)
        inner->setCurrentIndex(innerIndex);
    form->tabSelected(innerIndex);
    // The window opens over the tab area, on the main window's screen.
    const QPoint where = mapToGlobal(QPoint(0, 0));
    form->setParent(nullptr);
    form->setOwnWindowPos(where);
    form->toggleOwnWindow(this);
    form->setOwnWindow(true);
    menuFormKind = 0;
}

void DeviceTab::confirmAlarm()
{
    qDebug() << "confirmAlarm";
    if (BaseDevice *form = deviceAt(this, menuTabIndex))
        form->on_acknowledge_clicked();
}

void DeviceTab::sltOpenWEB()
{
    BaseDevice *form = deviceAt(this, menuTabIndex);
    if (!form || !form->desc())
        return;
    const QString address = form->desc()->ipaddr.isNull() ? QString() : form->desc()->ipaddr.toString();
    QDesktopServices::openUrl(QUrl(QStringLiteral("http://") + address));
}
