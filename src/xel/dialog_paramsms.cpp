/*
 * Edits a XEL-08 record's SMS settings: two phone numbers and nine event flags. The constructor
 * labels the loop and input rows with EventTable's names and loads the record, and Save writes
 * every field back and closes.
 */
#include "xel/dialog_paramsms.h"

#include <QLabel>
#include <QRegularExpressionValidator>

#include "core/eventtable.h"
#include "core/xeldesc.h"
#include "forms/accessiblenames.h"

namespace {

// Stored numbers may be padded with zero bytes: the text ends at the first one, e.g. "+123\0\0"
// shows as "+123"; with no zero byte the whole array is used.
QString numberText(const QByteArray &stored)
{
    const int zero = int(stored.indexOf('\0'));
    return QString::fromLatin1(zero < 0 ? stored : stored.left(zero));
}

} // namespace

Dialog_ParamSMS::Dialog_ParamSMS(XelDesc *record, QWidget *parent)
    : QDialog(parent)
    , record(record)
{
    setupUi(this);
    // The loops and the inputs by the one label the logs, the alarm texts and
    // the XEL-08 form give them.
    QLabel *loops[4] = {labelSMSStub1, labelSMSStub2, labelSMSStub3, labelSMSStub4};
    // Four loops, indexes 0 to 3, matching the four loop checkboxes below.
    for (int i = 0; i < 4; ++i)
        loops[i]->setText(EventTable::loopLabel(i));
    labelSMS220_1->setText(EventTable::inputLabel(0));
    labelSMS220_2->setText(EventTable::inputLabel(1));
    // Each phone and each event's box by the caption of its row.
    AccessibleNames::nameGridFields(gridLayout_5);
    AccessibleNames::nameGridFields(gridLayout);
    // One validator for both number fields: up to 13 digits or plus signs, and an empty text
    // passes, so a number can be cleared.
    auto *validator = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^([0-9\\+]{0,13})$")), this);
    lineEditSettingsSMSnotifyPhoneNumber_1->setValidator(validator);
    lineEditSettingsSMSnotifyPhoneNumber_2->setValidator(validator);
    lineEditSettingsSMSnotifyPhoneNumber_1->setText(numberText(record->telNumSMS1));
    lineEditSettingsSMSnotifyPhoneNumber_2->setText(numberText(record->telNumSMS2));
    checkBoxSettingsSMSStub1->setChecked(record->UseS0SMS);
    checkBoxSettingsSMSStub2->setChecked(record->UseS1SMS);
    checkBoxSettingsSMSStub3->setChecked(record->UseS2SMS);
    checkBoxSettingsSMSStub4->setChecked(record->UseS3SMS);
    checkBoxSettingsSMSHumid->setChecked(record->UseHSMS);
    checkBoxSettingsSMSTemp->setChecked(record->UseTSMS);
    checkBoxSettingsSMSBatt->setChecked(record->UseBSMS);
    checkBoxSettingsSMSAc220a->setChecked(record->UseAC0SMS);
    checkBoxSettingsSMSAc220b->setChecked(record->UseAC1SMS);
}

Dialog_ParamSMS::~Dialog_ParamSMS() = default;

void Dialog_ParamSMS::on_pushButtonSMSSave_pressed()
{
    // Saved as Latin-1 without the zero padding numberText strips; the validator keeps the text to
    // ASCII digits and plus signs.
    record->telNumSMS1 = lineEditSettingsSMSnotifyPhoneNumber_1->text().toLatin1();
    record->telNumSMS2 = lineEditSettingsSMSnotifyPhoneNumber_2->text().toLatin1();
    record->UseS0SMS = checkBoxSettingsSMSStub1->isChecked();
    record->UseS1SMS = checkBoxSettingsSMSStub2->isChecked();
    record->UseS2SMS = checkBoxSettingsSMSStub3->isChecked();
    record->UseS3SMS = checkBoxSettingsSMSStub4->isChecked();
    record->UseHSMS = checkBoxSettingsSMSHumid->isChecked();
    record->UseTSMS = checkBoxSettingsSMSTemp->isChecked();
    record->UseBSMS = checkBoxSettingsSMSBatt->isChecked();
    record->UseAC0SMS = checkBoxSettingsSMSAc220a->isChecked();
    record->UseAC1SMS = checkBoxSettingsSMSAc220b->isChecked();
    close();
}
