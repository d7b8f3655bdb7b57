#include "xel/dialog_telnet.h"

#include "core/xeldesc.h"

namespace {

// A stored index beyond the list shows no choice (-1).
void select(QComboBox *box, quint8 index)
{
    box->setCurrentIndex(index < box->count() ? int(index) : -1);
}

// Without a choice the stored value stays as it was: never 255 for "none".
void take(const QComboBox *box, quint8 &field)
{
    if (box->currentIndex() >= 0)
        field = quint8(box->currentIndex());
}

} // namespace

Dialog_Telnet::Dialog_Telnet(XelDesc *record, QWidget *parent)
    : QDialog(parent)
    , record(record)
{
    setupUi(this);
    select(comboBoxSettingsTelnetComSpeed, record->nrBaud);
    select(comboBoxSettingsTelnetDataBits, record->nrData);
    select(comboBoxSettingsTelnetParity, record->nrParity);
    select(comboBoxSettingsTelnetStopBits, record->nrStop);
    select(comboBoxSettingsTelnetFlow, record->nrFlow);
}

Dialog_Telnet::~Dialog_Telnet() = default;

void Dialog_Telnet::on_pushButtonTelnetSave_pressed()
{
    take(comboBoxSettingsTelnetComSpeed, record->nrBaud);
    take(comboBoxSettingsTelnetDataBits, record->nrData);
    take(comboBoxSettingsTelnetParity, record->nrParity);
    take(comboBoxSettingsTelnetStopBits, record->nrStop);
    take(comboBoxSettingsTelnetFlow, record->nrFlow);
    close();
}
