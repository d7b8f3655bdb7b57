#include "notify/notification.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QTabWidget>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

#include "forms/accessiblenames.h"
#include "forms/fittocontents.h"
#include "notify/gsmmodem.h"
#include "notify/qextserialenumerator.h"
#include "notify/serialports.h"
#include "notify/smtp.h"
#include "ui_notification.h"

struct Notification::MaskBoxes
{
    quint32 *mask;
    QCheckBox *email;
    QCheckBox *sms;
    QCheckBox *call;
};

Notification::Notification(NotificationSettings &settings, QWidget *parent, ModemSearch::Release release,
                           ModemSearch::Opener opener)
    : QDialog(parent), ui(new Ui::Notification), m_settings(settings), m_savedModem(settings.savedModem)
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->tabWidget->setCurrentWidget(ui->tab_2);
    ui->TabEvent->setCurrentWidget(ui->tab_4);
    connect(ui->pushButtonSMSCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->lineEdit_COM1, &QComboBox::currentTextChanged, this, &Notification::onLineEditCOM1);
    for (QLineEdit *phone : {ui->lineEditSettingsSMSnotifyPhoneNumber_1, ui->lineEditSettingsSMSnotifyPhoneNumber_2,
                             ui->lineEditSettingsSMSnotifyPhoneNumber_3}) {
        phone->setMaxLength(20);
        connect(phone, &QLineEdit::textChanged, ui->labelStatus, &QLabel::clear);
    }

    m_preselectImei = m_savedModem ? m_savedModem->imei : QString();
    m_settings.connectRequested = m_settings.modemConnected;
    showModemState();
    if (!opener)
        opener = [](const QString &name, QObject *p) { return openSerialPort(name, 9600, p); };
    m_search = new ModemSearch(opener, this);
    m_search->setRelease(std::move(release));
    connect(m_search, &ModemSearch::finished, this, &Notification::fillModemList);
    ui->lineEdit_COM1->addItem(tr("Searching for modems..."));
    ui->lineEdit_COM1->setEnabled(false);
    // The ports are listed once the window has its turn back: the dialog shows
    // first; the search then opens and probes them on the serial port thread.
    QTimer::singleShot(0, this, &Notification::startSearch);
    loadWidgets();
    showCallsFollowPhones();
    // Each box and field read by its row and column (a phone and SMS or Call,
    // an event group and its channel), not by the title of its group.
    for (QGridLayout *grid : {ui->gridLayoutInterfaces, ui->gridLayoutNumbers, ui->gridLayoutEmail})
        AccessibleNames::nameGridFields(grid);
    // Both kinds of device have a "Connection lost" row: each named after its tab.
    AccessibleNames::nameGridFields(ui->gwGrid, ui->TabEvent->tabText(ui->TabEvent->indexOf(ui->tab_3)));
    AccessibleNames::nameGridFields(ui->xelGrid, ui->TabEvent->tabText(ui->TabEvent->indexOf(ui->tab_4)));
    FitToContents::install(this);
}

void Notification::showCallsFollowPhones()
{
    // Who is called follows each phone's own Call box: after every alarm
    // with a latched condition, whatever the event. The per-event Call boxes
    // keep the choice stored with the settings, shown but not offered.
    const QString note = tr("Calls follow each phone's own Call box on the Modems page.");
    QList<QWidget *> column{ui->gwHeadCall, ui->xelHeadCall, ui->checkBoxSettingsSoundLost, ui->checkBoxCallXELLost};
    for (const MaskBoxes &b : maskBoxes()) {
        if (b.email)
            column.append(b.call);
    }
    for (QWidget *w : std::as_const(column)) {
        w->setEnabled(false);
        w->setToolTip(note);
    }
}

Notification::~Notification()
{
    delete ui;
}

void Notification::startSearch()
{
    const QList<QextPortInfo> ports = QextSerialEnumerator::listSerialPorts();
    m_search->start(QextSerialEnumerator::listModemPorts(ports), ports, m_preselectImei);
}

void Notification::fillModemList()
{
    m_modems = m_search->rows();
    const QSignalBlocker block(ui->lineEdit_COM1);
    ui->lineEdit_COM1->clear();
    ui->lineEdit_COM1->setEnabled(true);
    if (m_search->modemCount() == 0) {
        ui->lineEdit_COM1->addItem(tr("No modems"));
    } else {
        for (const ModemInfo &m : std::as_const(m_modems))
            ui->lineEdit_COM1->addItem(m.title);
    }
    ui->lineEdit_COM2->clear();
    ui->lineEdit_COM3->clear();
    const int row = m_search->preselectedRow();
    if (row >= 0) {
        ui->lineEdit_COM1->setCurrentIndex(row);
        onLineEditCOM1(ui->lineEdit_COM1->currentText());
    } else if (m_search->modemCount() > 0) {
        ui->lineEdit_COM1->setCurrentIndex(-1);
    }
    emit searchFinished();
}

void Notification::onLineEditCOM1(const QString &text)
{
    for (const ModemInfo &m : std::as_const(m_modems)) {
        if (m.title != text)
            continue;
        if (m_savedModem) {
            m_savedModem->imei = m.imei;
            m_savedModem->atPortName = m.atPortName;
            m_savedModem->audioPortName = m.audioPortName;
            m_savedModem->pcuiPortName = m.pcuiPortName;
            m_savedModem->containerId = m.containerId;
            qDebug() << "onLineEditCOM1" << m_savedModem->atPortName;
        }
        ui->lineEdit_COM2->setText(m.ownNumber);
        ui->lineEdit_COM3->setText(m.imei);
        return;
    }
}

QList<Notification::MaskBoxes> Notification::maskBoxes() const
{
    NotificationSettings &s = m_settings;
    return {
        {&s.e1Mask, ui->checkBoxSettingsEMailE1, ui->checkBoxSettingsSMSE1, ui->checkBoxSettingsSoundE1},
        {&s.dChannelMask, ui->checkBoxSettingsEmailDC, ui->checkBoxSettingsSMSDC, ui->checkBoxSettingsSoundDC},
        {&s.ethMask, ui->checkBoxSettingsEmailEth, ui->checkBoxSettingsSMSEth, ui->checkBoxSettingsSoundEth},
        {&s.stubMask1, ui->checkBoxEMailStub1, ui->checkBoxSMSStub1, ui->checkBoxCallStub1},
        {&s.stubMask2, ui->checkBoxEMailStub2, ui->checkBoxSMSStub2, ui->checkBoxCallStub2},
        {&s.stubMask3, ui->checkBoxEMailStub3, ui->checkBoxSMSStub3, ui->checkBoxCallStub3},
        {&s.stubMask4, ui->checkBoxEMailStub4, ui->checkBoxSMSStub4, ui->checkBoxCallStub4},
        {&s.humidMask, ui->checkBoxEMailHumidity, ui->checkBoxSMSHumidity, ui->checkBoxCallHumidity},
        {&s.extTempMask, ui->checkBoxEMailExternalTemp, ui->checkBoxSMSExternalTemp, ui->checkBoxCallExternalTemp},
        {&s.batteryMask, ui->checkBoxEMailBattery, ui->checkBoxSMSBattery, ui->checkBoxCallBattery},
        {&s.ac220Mask1, ui->checkBoxEMail220_1, ui->checkBoxSMS220_1, ui->checkBoxCall220_1},
        {&s.ac220Mask2, ui->checkBoxEMail220_2, ui->checkBoxSMS220_2, ui->checkBoxCall220_2},
        {&s.ctsMask, ui->checkBoxEMailXELCTS, ui->checkBoxSMSXELCTS, ui->checkBoxCallXELCTS},
        {&s.phoneMask1, nullptr, ui->checkBox, ui->checkBox_3},
        {&s.phoneMask2, nullptr, ui->checkBox_2, ui->checkBox_4},
        {&s.phoneMask3, nullptr, ui->checkBox_5, ui->checkBox_6},
    };
}

void Notification::loadWidgets()
{
    ui->lineEditSettingsSMSnotifyPhoneNumber_1->setText(m_settings.phone1);
    ui->lineEditSettingsSMSnotifyPhoneNumber_2->setText(m_settings.phone2);
    ui->lineEditSettingsSMSnotifyPhoneNumber_3->setText(m_settings.phone3);
    ui->checkBox_enblEmail->setChecked(m_settings.enableEmail);
    ui->lineEdit_SMTPServer->setText(m_settings.smtpServer);
    ui->lineEdit_SMTPServerPort->setText(m_settings.smtpPort);
    ui->lineEdit_SMTPUsername->setText(m_settings.smtpUser);
    ui->lineEdit_SMTPPassword->setText(m_settings.smtpPassword);
    ui->lineEdit_SMTPRecipient->setText(m_settings.smtpRecipient);
    const QList<MaskBoxes> boxes = maskBoxes();
    for (const MaskBoxes &b : boxes) {
        if (b.email)
            b.email->setChecked(*b.mask & NotificationSettings::NotifyEmail);
        b.sms->setChecked(*b.mask & NotificationSettings::NotifySms);
        b.call->setChecked(*b.mask & NotificationSettings::NotifyCall);
    }
    const quint32 lost = m_settings.lostMask;
    for (QCheckBox *b : {ui->checkBoxSettingsEmailLost, ui->checkBoxEMailXELLost})
        b->setChecked(lost & NotificationSettings::NotifyEmail);
    for (QCheckBox *b : {ui->checkBoxSettingsSMSLost, ui->checkBoxSMSXELLost})
        b->setChecked(lost & NotificationSettings::NotifySms);
    for (QCheckBox *b : {ui->checkBoxSettingsSoundLost, ui->checkBoxCallXELLost})
        b->setChecked(lost & NotificationSettings::NotifyCall);
}

QString Notification::checkInput() const
{
    QStringList problems;
    const QLineEdit *phones[3] = {ui->lineEditSettingsSMSnotifyPhoneNumber_1, ui->lineEditSettingsSMSnotifyPhoneNumber_2,
                                  ui->lineEditSettingsSMSnotifyPhoneNumber_3};
    for (int i = 0; i < 3; ++i) {
        const QString text = phones[i]->text().trimmed();
        if (!text.isEmpty() && !GsmModem::isPhoneNumber(text))
            problems.append(tr("Phone number %1 may hold only digits and one leading \"+\": it gets no SMS and no call")
                                .arg(i + 1));
    }
    const QString server = ui->lineEdit_SMTPServer->text();
    const QString port = ui->lineEdit_SMTPServerPort->text();
    const QString user = ui->lineEdit_SMTPUsername->text();
    const QString recipient = ui->lineEdit_SMTPRecipient->text();
    const QString all = server + port + user + recipient + ui->lineEdit_SMTPPassword->text();
    QString account;
    if (all.contains(QLatin1Char('\r')) || all.contains(QLatin1Char('\n')))
        account = tr("The e-mail settings must not contain line breaks");
    else if (ui->checkBox_enblEmail->isChecked())
        account = Smtp::checkAccount(server, port, user, recipient);
    if (!account.isEmpty())
        problems.append(tr("%1: the alarms get no email").arg(account));
    return problems.join(QLatin1Char('\n'));
}

void Notification::saveNotificationSettings()
{
    m_settings.phone1 = ui->lineEditSettingsSMSnotifyPhoneNumber_1->text().trimmed();
    m_settings.phone2 = ui->lineEditSettingsSMSnotifyPhoneNumber_2->text().trimmed();
    m_settings.phone3 = ui->lineEditSettingsSMSnotifyPhoneNumber_3->text().trimmed();
    const QList<MaskBoxes> boxes = maskBoxes();
    for (const MaskBoxes &b : boxes) {
        quint32 mask = 0;
        if (b.email && b.email->isChecked())
            mask |= NotificationSettings::NotifyEmail;
        if (b.sms->isChecked())
            mask |= NotificationSettings::NotifySms;
        if (b.call->isChecked())
            mask |= NotificationSettings::NotifyCall;
        *b.mask = mask;
    }
    quint32 lost = 0;
    struct Pair
    {
        QCheckBox *a;
        QCheckBox *b;
        quint32 bit;
    };
    const Pair pairs[] = {
        {ui->checkBoxSettingsEmailLost, ui->checkBoxEMailXELLost, NotificationSettings::NotifyEmail},
        {ui->checkBoxSettingsSMSLost, ui->checkBoxSMSXELLost, NotificationSettings::NotifySms},
        {ui->checkBoxSettingsSoundLost, ui->checkBoxCallXELLost, NotificationSettings::NotifyCall},
    };
    for (const Pair &p : pairs) {
        if (p.a->isChecked() || p.b->isChecked()) {
            lost |= p.bit;
            p.a->setChecked(true);
            p.b->setChecked(true);
        }
    }
    m_settings.lostMask = lost;
    m_settings.enableEmail = ui->checkBox_enblEmail->isChecked();
    m_settings.smtpServer = ui->lineEdit_SMTPServer->text().trimmed();
    m_settings.smtpPort = ui->lineEdit_SMTPServerPort->text().trimmed();
    m_settings.smtpUser = ui->lineEdit_SMTPUsername->text().trimmed();
    m_settings.smtpPassword = ui->lineEdit_SMTPPassword->text();
    m_settings.smtpRecipient = ui->lineEdit_SMTPRecipient->text().trimmed();
    emit settingsSaved();
}

void Notification::showNote(const QString &text)
{
    if (!text.isEmpty())
        ui->labelStatus->setText(text);
}

void Notification::on_pushButtonSMSSave_clicked()
{
    // Every field is stored as it stands: one that cannot be used costs only
    // what it names (a phone that is no number that phone's texts and calls,
    // an unusable e-mail account the mails), which the station says at the
    // alarms. The dialog stays open to tell it; with nothing to tell it closes.
    const QString problems = checkInput();
    saveNotificationSettings();
    emit sgnEnableMail(ui->checkBox_enblEmail->isChecked());
    if (problems.isEmpty()) {
        ui->labelStatus->clear();
        hide();
        return;
    }
    ui->labelStatus->setText(tr("Saved. These fields cannot be used:") + QLatin1Char('\n') + problems);
}

void Notification::showModemState()
{
    const QSignalBlocker block(ui->buttonConnect);
    ui->buttonConnect->setChecked(m_settings.modemConnected);
}

void Notification::on_buttonConnect_toggled(bool checked)
{
    // The state change, not the click: a screen reader or an automation
    // toggles the button through its accessible action, which clicks nothing.
    qDebug() << "on_buttonConnect_toggled" << checked;
    // Connecting needs the modem only: every field is stored as it stands and
    // the modem opens (or closes). A phone number that is no number costs that
    // phone its texts and calls, which the station says at its first alarm; an
    // e-mail account that cannot be used costs the mails, which each alarm's
    // line says. The note tells it now.
    ui->labelStatus->setText(checkInput());
    m_settings.connectRequested = checked;
    saveNotificationSettings();
    emit openCom();
    // Connected or not, as the modem's ports opened or closed.
    showModemState();
}

void Notification::portFreed()
{
    m_search->portFreed();
}

void Notification::verf_flg_connect()
{
    // A connection that was asked for and failed.
    if (m_settings.connectRequested && !m_settings.modemConnected)
        ui->labelStatus->setText(tr("The modem's ports did not open"));
    showModemState();
    m_settings.connectRequested = m_settings.modemConnected;
}
