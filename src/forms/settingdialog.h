#pragma once

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QTime>

class CalendarClean;
class QCheckBox;
class QToolButton;
namespace Ui {
class SettingDialog;
}

// Holder of the station's global settings and the dialog that edits them.
// The main window and the device forms read the public values directly; the
// backup folders live only in the dialog's folder list (addBackupDir/backupDir).
class SettingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SettingDialog(QWidget *parent = nullptr);
    ~SettingDialog() override;

    // At most this many backup folders are kept.
    static constexpr int maxBackupDirs = 100;

    int treeIconSize = 2;
    int fontSize = 10;
    quint8 storeWeek = 0;
    bool makeCopy = false;
    bool makeClean = false;
    bool removeCopy = false;
    int modeCopy = 0;
    int modeClean = 0;
    QTime timeMakeCopy;
    bool flagInterval = false;
    int commonInterval = 1;
    int gatInterval = 1;
    int xelInterval = 1;
    int sfpInterval = 1;
    int NumberOfRepetitions = 3;
    int TimeOut = 3;
    CalendarClean *calendarClean = nullptr;
    int startLanguage = 0;
    int daysToMonthlyCopy = 0;
    QDate copyModeDate;

    // Loads the held values into the widgets and shows the dialog without modality.
    void showSettings();
    // Loads what is in force into every field: the held values, the language
    // chosen last (in force from the next start), the day of the monthly copy
    // last accepted (today's before any), an empty description. What the
    // operator changed and cancelled is left nowhere. (The folders take
    // effect at once: their list is what is in force.)
    void fillWidgets();
    // Resets the day of the month to today and shows the widgets of copy period `mode`.
    void showCopyMode(int mode);
    // Appends a backup folder unless the list already holds maxBackupDirs entries.
    void addBackupDir(const QString &dir);
    // The folder at `index`; empty past the end of the list or outside 0..99.
    QString backupDir(int index) const;

    // Days from `base` to day `day` of the month (this month or, when already past, the next).
    static int monthlyCopyOffset(const QDate &base, int day);
    // The statement that deletes the stored events up to and including `until`.
    static QString cleanStatement(const QDateTime &until);
    // The text of the clean-up question for `until`.
    static QString cleanQuestion(const QDateTime &until);

signals:
    void sgnGlbSttChng();
    // A folder was added to or deleted from the list (it takes effect at once).
    void backupDirsChanged();
    void sgnDesrDatabase(const QString &description);
    void signalTest(const QString &statement);

private slots:
    void on_buttonBox_accepted();
    void on_addDir_toolButton_clicked();
    void on_delDir_toolButton_clicked();
    void on_creatDescr_toolButton_clicked();
    void on_toolButton_CleanDatabase_clicked();

private:
    // Their names match no signal of the form: connected by hand, not by name.
    void on_checkBox_cleanHistory_toggle(bool checked);
    void on_comboBox_makeCopy_change(int index);
    void on_checkBox_cmmnInterval(bool checked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The tool buttons of the database page keep their designed least width
    // but never cut their (translated) texts, at any font size: fitted again
    // once a change of their font or language has taken effect.
    QList<QToolButton *> toolButtons() const;
    void fitToolButtons();
    bool m_fitPending = false;
    // The weekday boxes, Monday first.
    QList<QCheckBox *> weekdayBoxes() const;
    void nameFields();

    // The language the settings store holds: the one chosen at the last OK.
    int m_language = 0;
    // The day of the month of the monthly copy accepted last (0: none yet).
    int m_monthlyDay = 0;

    Ui::SettingDialog *ui = nullptr;
};

// Asks whether the event history up to `until` is to be deleted; true on OK.
bool confirmClean(QDateTime until);
