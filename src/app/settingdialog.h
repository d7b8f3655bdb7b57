/*
 * Declares the dialog as the holder of the global values: public fields named like their keys in
 * the store, so that SettingsStore::readGlobals and writeGlobals fill and save them through
 * forEachGlobal. Their defaults here (treeIconSize 2, storeWeek 0) differ from the store's read
 * defaults ("4", "127"), which replace them whenever readGlobals runs.
 */
#pragma once

#include <QDate>
#include <QDialog>
#include <QTime>

class CalendarClean;
namespace Ui {
class SettingDialog;
}

// Holder of the station's global settings and the dialog that edits them.
class SettingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SettingDialog(QWidget *parent = nullptr);
    ~SettingDialog() override;

    int treeIconSize = 2;
    int fontSize = 10;
    // The weekday bits; readGlobals keeps only the low seven (value & 0x7F).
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

signals:
    void sgnGlbSttChng();
    void sgnDesrDatabase(const QString &description);
    void signalTest(const QString &statement);

private:
    Ui::SettingDialog *ui = nullptr;
};
