/*
 * Edits the station's global settings, whose values in force are the public members of
 * SettingDialog: fillWidgets copies them into the form, and on_buttonBox_accepted copies the form
 * back and emits sgnGlbSttChng. Only the language is kept in the settings store; the constructor
 * reads it and OK writes it. Backup folders exist only in the folder list, change at once and are
 * announced by backupDirsChanged. The database actions (a copy's description, the clean-up
 * statement) leave as signals carrying text. The four tool buttons are widened again after a font,
 * language or style change, through one queued call.
 */
#include "forms/settingdialog.h"

#include <QCheckBox>
#include <QDebug>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QSpinBox>
#include <QComboBox>
#include <QTimeEdit>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>

#include "forms/accessiblenames.h"
#include "forms/calendarclean.h"
#include "forms/messageboxes.h"
#include "forms/fittocontents.h"
#include "ui_settingdialog.h"

namespace {

// Entries of the icon-size table (16, 18, 20, 22, 24, 28, 32 px) offered by the
// icon-size list, in item order: each item selects the size written on it.
constexpr int iconSizeItems[] = {0, 1, 2, 4, 5, 6};

// Where a tool button keeps the least width of its design.
const char designedWidth[] = "dozDesignedWidth";

// Each caller owns the returned store and deletes it; deleting a QSettings writes what was set on
// it.
QSettings *openStore()
{
    return new QSettings(QStringLiteral("Orvantis"), QStringLiteral("rirozaravo"));
}

} // namespace

SettingDialog::SettingDialog(QWidget *parent) : QDialog(parent)
{
    // Both start null or invalid; copyModeDate becomes today's date at the first showCopyMode.
    timeMakeCopy = QTime();
    copyModeDate = QDate();
    ui = new Ui::SettingDialog;
    ui->setupUi(this);
    // Connected after setupUi, so setting up the form calls no slot; each later index change, by
    // the operator or by fillWidgets, redoes the copy-period widgets.
    connect(ui->comboBox_makeCopy, &QComboBox::currentIndexChanged, this,
            &SettingDialog::on_comboBox_makeCopy_change);
    connect(ui->checkBox_cleanHistory, &QCheckBox::clicked, this,
            &SettingDialog::on_checkBox_cleanHistory_toggle);
    FitToContents::install(this);
    // Row i carries table index iconSizeItems[i], so treeIconSize holds a table index, not a list
    // row: row 3 carries index 4. Rows past the table's end get no data.
    for (int i = 0; i < ui->comboBox->count() && i < int(std::size(iconSizeItems)); ++i)
        ui->comboBox->setItemData(i, iconSizeItems[i]);

    // Only the language is read here; every other field keeps its declared default.
    QScopedPointer<QSettings> store(openStore());
    store->beginGroup(QStringLiteral("MainWindow"));
    ui->comboBox_2->setCurrentIndex(store->value(QStringLiteral("language"), 0).toInt());
    // startLanguage stays the language of this run: on_buttonBox_accepted compares the choice with
    // it, not with m_language.
    startLanguage = ui->comboBox_2->currentIndex();
    m_language = startLanguage;
    store->endGroup();

    connect(ui->checkBox_cmmnInterval, &QCheckBox::clicked, this,
            &SettingDialog::on_checkBox_cmmnInterval);
    nameFields();
    // The form's width is recorded before the first fit, so a fit can widen a button for its text
    // but never takes it below its design: designed 80 px with text needing 95 px gives 95; if the
    // text later needs 60, it goes back to 80.
    for (QToolButton *button : toolButtons()) {
        button->setProperty(designedWidth, button->minimumWidth());
        button->installEventFilter(this);
    }
    fitToolButtons();
}

QList<QToolButton *> SettingDialog::toolButtons() const
{
    return {ui->toolButton_CleanDatabase, ui->addDir_toolButton, ui->delDir_toolButton, ui->creatDescr_toolButton};
}

void SettingDialog::fitToolButtons()
{
    // Cleared first, so a change that arrives during or after this fit queues a new one.
    m_fitPending = false;
    for (QToolButton *button : toolButtons())
        button->setMinimumWidth(qMax(button->property(designedWidth).toInt(), button->sizeHint().width()));
}

bool SettingDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The button takes the change after its filters: its new size is known
    // once the event has been delivered.
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange
         || event->type() == QEvent::StyleChange)
        && !m_fitPending) {
        // Several such events before the queued call runs end in a single fit.
        m_fitPending = true;
        QMetaObject::invokeMethod(this, &SettingDialog::fitToolButtons, Qt::QueuedConnection);
    }
    // This filter stops no event itself; the base class decides what it returns.
    return QDialog::eventFilter(watched, event);
}

// Each value field is read by its row as the dialog shows it, not by the title
// of the group it stands in ("Polling interval" for all six of that group).
void SettingDialog::nameFields()
{
    using AccessibleNames::name;
    name(ui->spinBox, {ui->groupBox->title(), ui->label->text()});
    name(ui->comboBox, {ui->groupBox->title(), ui->label_2->text()});
    name(ui->comboBox_2, {ui->groupBox_2->title(), ui->label_3->text()});
    const QString polling = ui->groupBox_3->title();
    name(ui->spinBox_common, {polling, ui->checkBox_cmmnInterval->text()});
    name(ui->spinBox_gat, {polling, ui->label_8->text()});
    name(ui->spinBox_sfp, {polling, ui->label_10->text()});
    name(ui->spinBox_xel, {polling, ui->label_9->text()});
    name(ui->spinBox_NumberOfRepetitions, {polling, ui->label_20->text()});
    name(ui->spinBox_TimeOut, {polling, ui->label_22->text()});
    const QString scheduler = ui->groupBox_4->title();
    name(ui->comboBox_makeCopy, {scheduler, ui->label_16->text()});
    name(ui->SpinBox_DateCopy, {scheduler, ui->label_17->text()});
    name(ui->timeEdit_makeCopy, {scheduler, ui->label_18->text()});
    name(ui->comboBox_cleanHistory, {scheduler, ui->checkBox_cleanHistory->text()});
    name(ui->textEdit, {ui->label_15->text()}); // the manual copy's description
}

SettingDialog::~SettingDialog()
{
    // calendarClean is created without a parent, so it is not deleted with the dialog's children;
    // before any clean-up it is null and deleting it does nothing.
    delete calendarClean;
    delete ui;
}

QList<QCheckBox *> SettingDialog::weekdayBoxes() const
{
    return {ui->radioButton,   ui->radioButton_2, ui->radioButton_3, ui->radioButton_4,
            ui->radioButton_5, ui->radioButton_6, ui->radioButton_7};
}

void SettingDialog::showSettings()
{
    fillWidgets();
    show();
}

void SettingDialog::fillWidgets()
{
    // findData gives -1 for a held index that no row carries (3, or one outside the table), and
    // the list then shows no row.
    ui->comboBox->setCurrentIndex(ui->comboBox->findData(treeIconSize));
    ui->spinBox->setValue(fontSize);
    const QList<QCheckBox *> days = weekdayBoxes();
    // Bit k ticks box k, Monday as bit 0: 0x05 ticks Monday and Wednesday; bit 7 ticks no box.
    for (int k = 0; k < days.size(); ++k)
        days[k]->setChecked(storeWeek & (1u << k));
    ui->checkBox_makeCopy->setChecked(makeCopy);
    // Setting the combo box below to another index fires showCopyMode again through the
    // connection; both calls end in the same state.
    showCopyMode(modeCopy);
    ui->checkBox_cleanHistory->setChecked(makeClean);
    // setChecked emits no clicked signal, so the box's slot does not run here and the list's state
    // is set directly.
    ui->comboBox_cleanHistory->setEnabled(makeClean);
    ui->checkBox_rmvCopy->setChecked(removeCopy);
    ui->comboBox_makeCopy->setCurrentIndex(modeCopy);
    ui->comboBox_cleanHistory->setCurrentIndex(modeClean);
    ui->timeEdit_makeCopy->setTime(timeMakeCopy);
    ui->checkBox_cmmnInterval->setChecked(flagInterval);
    ui->spinBox_common->setValue(commonInterval);
    ui->spinBox_gat->setValue(gatInterval);
    ui->spinBox_xel->setValue(xelInterval);
    ui->spinBox_sfp->setValue(sfpInterval);
    ui->spinBox_NumberOfRepetitions->setValue(NumberOfRepetitions);
    ui->spinBox_TimeOut->setValue(TimeOut);
    // For the same reason the per-type interval rows are enabled or disabled here by a direct
    // call.
    on_checkBox_cmmnInterval(flagInterval);
    ui->comboBox_2->setCurrentIndex(m_language);
    // Set after showCopyMode, which puts today's day into the field; with no monthly copy accepted
    // yet (0), today's day stays.
    if (m_monthlyDay > 0)
        ui->SpinBox_DateCopy->setValue(m_monthlyDay);
    // The description is never kept between showings.
    ui->textEdit->clear();
}

void SettingDialog::showCopyMode(int mode)
{
    // Reset at every period change and every fillWidgets: this date is the base of the monthly
    // offset taken at OK, so the offset counts from when the period was last shown, not from the
    // OK.
    copyModeDate = QDate::currentDate();
    ui->SpinBox_DateCopy->setValue(copyModeDate.day());
    const QList<QCheckBox *> days = weekdayBoxes();
    bool showDay;
    bool showWeek;
    switch (mode) {
    case 0: showDay = false; showWeek = false; break;
    case 1: showDay = false; showWeek = true; break;
    case 2: showDay = true; showWeek = false; break;
    // An unknown mode has already reset the date and the day but leaves the widgets as they were.
    default: return;
    }
    ui->SpinBox_DateCopy->setVisible(showDay);
    ui->label_17->setVisible(showDay);
    for (QCheckBox *w : days)
        w->setVisible(showWeek);
}

void SettingDialog::addBackupDir(const QString &dir)
{
    // A folder past the limit is dropped silently; a caller sees it only by the count, as
    // on_addDir_toolButton_clicked does.
    if (ui->listWidget->count() < maxBackupDirs)
        ui->listWidget->addItem(dir);
}

QString SettingDialog::backupDir(int index) const
{
    // The list never holds more than maxBackupDirs entries, so index 99 is the last that can
    // return a folder.
    if (index < 0 || index >= maxBackupDirs || index >= ui->listWidget->count())
        return QString();
    return ui->listWidget->item(index)->text();
}

int SettingDialog::monthlyCopyOffset(const QDate &base, int day)
{
    // An invalid base gives 0, the same as a copy due today.
    if (!base.isValid())
        return 0;
    const int today = base.day();
    // Base 20 January (31 days): day 25 gives 5; day 20 gives 0, today; day 5 gives 31 + 5 - 20 =
    // 16, which is 5 February.
    return day >= today ? day - today : base.daysInMonth() + day - today;
}

QString SettingDialog::cleanStatement(const QDateTime &until)
{
    // The date goes into the text as yyyy-MM-ddTHH:mm:ss, seconds included; the statement is only
    // built here and leaves through signalTest.
    return QStringLiteral("DELETE FROM %1 where date <= '%2' ")
        .arg(QStringLiteral("logdata"), until.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
}

QString SettingDialog::cleanQuestion(const QDateTime &until)
{
    // The same instant as in the statement, shown day first (dd.MM.yyyy HH:mm:ss).
    return QObject::tr("Are you sure you want to delete ") + QStringLiteral("\r\n")
        + QObject::tr("the event history before") + QLatin1Char(' ')
        + until.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + QLatin1Char(' ');
}

bool confirmClean(QDateTime until)
{
    QMessageBox box;
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(QObject::tr("Clean database"));
    box.setWindowIcon(QIcon(QStringLiteral(":/resource/del_32_32.png")));
    box.setText(SettingDialog::cleanQuestion(until));
    // The box stays above other windows, the calendar that leads to it included, and has no help
    // button in its title bar.
    box.setWindowFlags((box.windowFlags() | Qt::WindowStaysOnTopHint)
                       & ~Qt::WindowContextHelpButtonHint);
    QPushButton *ok = box.addButton(QMessageBox::Ok);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(ok);
    // OK is default and focused, so Enter confirms; Cancel, Escape or closing the box leave
    // clickedButton not OK and give false.
    ok->setFocus();
    box.exec();
    return box.clickedButton() == ok;
}

void SettingDialog::on_buttonBox_accepted()
{
    {
        // Stored in the group the constructor reads, and written when the store is deleted at the
        // closing brace.
        QScopedPointer<QSettings> store(openStore());
        store->beginGroup(QStringLiteral("MainWindow"));
        store->setValue(QStringLiteral("language"), ui->comboBox_2->currentIndex());
        store->endGroup();
        m_language = ui->comboBox_2->currentIndex();
    }

    // A list that shows no item (a stored index with no size item) keeps the held index.
    if (ui->comboBox->currentIndex() >= 0)
        treeIconSize = ui->comboBox->currentData().toInt();
    fontSize = ui->spinBox->value();
    const QList<QCheckBox *> days = weekdayBoxes();
    // Each of the seven low bits is set or cleared from its box and bit 7 keeps what it held:
    // Monday and Sunday ticked give 0x41 when bit 7 was clear.
    for (int k = 0; k < days.size(); ++k) {
        if (days[k]->isChecked())
            storeWeek = quint8(storeWeek | (1u << k));
        else
            storeWeek = quint8(storeWeek & ~(1u << k));
    }
    makeCopy = ui->checkBox_makeCopy->isChecked();
    makeClean = ui->checkBox_cleanHistory->isChecked();
    removeCopy = ui->checkBox_rmvCopy->isChecked();
    modeCopy = ui->comboBox_makeCopy->currentIndex();
    modeClean = ui->comboBox_cleanHistory->currentIndex();
    timeMakeCopy = ui->timeEdit_makeCopy->time();
    flagInterval = ui->checkBox_cmmnInterval->isChecked();
    commonInterval = ui->spinBox_common->value();
    gatInterval = ui->spinBox_gat->value();
    xelInterval = ui->spinBox_xel->value();
    sfpInterval = ui->spinBox_sfp->value();
    NumberOfRepetitions = ui->spinBox_NumberOfRepetitions->value();
    TimeOut = ui->spinBox_TimeOut->value();
    // Only the monthly period (index 2) keeps an offset and a day; any other period sets both to
    // 0, so the next fillWidgets shows today's day.
    daysToMonthlyCopy =
        modeCopy == 2 ? monthlyCopyOffset(copyModeDate, ui->SpinBox_DateCopy->value()) : 0;
    m_monthlyDay = modeCopy == 2 ? ui->SpinBox_DateCopy->value() : 0;

    // Emitted after every held value is set, so a receiver reads the new ones.
    emit sgnGlbSttChng();

    // Choosing the running language back after an earlier OK brings no notice, while every OK with
    // another language brings it again.
    if (ui->comboBox_2->currentIndex() != startLanguage)
        showInfoBox(tr("Changing the language"),
                   tr("Changing the language will take effect \n after the program is restarted!"));
    accept();
}

void SettingDialog::on_addDir_toolButton_clicked()
{
    const QString dir = QFileDialog::getExistingDirectory(this, tr("Open Directory"), QString(),
                                                          QFileDialog::ShowDirsOnly);
    // An empty result means the chooser was cancelled: nothing is added and nothing emitted.
    if (dir.isEmpty())
        return;
    // backupDirsChanged goes out only when the list grew; at maxBackupDirs entries the folder is
    // dropped without it.
    const int before = ui->listWidget->count();
    addBackupDir(dir);
    if (ui->listWidget->count() != before)
        emit backupDirsChanged();
}

void SettingDialog::on_delDir_toolButton_clicked()
{
    qDebug() << __FILE__ << 278 << ui->listWidget->count();
    // At least one folder stays: with one entry or none the warning shows; with two or more and no
    // item selected, nothing happens.
    if (ui->listWidget->count() >= 2) {
        if (QListWidgetItem *item = ui->listWidget->currentItem()) {
            // takeItem removes the row and hands the item over, so it is deleted here.
            delete ui->listWidget->takeItem(ui->listWidget->row(item));
            emit backupDirsChanged();
        }
        return;
    }
    QMessageBox::warning(this, QStringLiteral("XEL Dozidez"),
                         tr("There must be at least one path"), QMessageBox::Ok);
}

void SettingDialog::on_creatDescr_toolButton_clicked()
{
    // The text is sent as plain text and stays in the field; fillWidgets clears it at the next
    // showing.
    emit sgnDesrDatabase(ui->textEdit->toPlainText());
}

void SettingDialog::on_toolButton_CleanDatabase_clicked()
{
    // Each press builds a new parentless calendar and deletes the one before; the last one is
    // deleted with the dialog.
    delete calendarClean;
    calendarClean = new CalendarClean(nullptr);
    calendarClean->setWindowFlags(calendarClean->windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // Cancel on the question opens the calendar again to choose another time; Cancel on the
    // calendar ends without a statement.
    for (;;) {
        if (calendarClean->exec() != QDialog::Accepted)
            return;
        if (confirmClean(calendarClean->dateTime))
            break;
    }
    qDebug() << "on_toolButton_CleanDatabase_clicked";
    // The statement carries the time the operator confirmed.
    emit signalTest(cleanStatement(calendarClean->dateTime));
}

// The clean-up's age is chosen while the box is ticked; both are taken at OK.
void SettingDialog::on_checkBox_cleanHistory_toggle(bool checked)
{
    ui->comboBox_cleanHistory->setEnabled(checked);
}

void SettingDialog::on_comboBox_makeCopy_change(int index)
{
    // Switching the period also resets the day of the month to today.
    showCopyMode(index);
}

void SettingDialog::on_checkBox_cmmnInterval(bool checked)
{
    // While the common interval is ticked, the three per-type rows (two labels and a spin box
    // each) are disabled; their values stay and are still taken at OK.
    const QList<QWidget *> rows = {ui->label_8,  ui->label_5, ui->spinBox_gat,
                                   ui->label_10, ui->label_7, ui->spinBox_sfp,
                                   ui->label_9,  ui->label_6, ui->spinBox_xel};
    for (QWidget *w : rows)
        w->setEnabled(!checked);
}
