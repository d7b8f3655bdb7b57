/*
 * Edits a XEL-08 record's e-mail settings. The constructor loads the record and sets validators;
 * Save first checks the three address fields against the whole e-mail pattern and, on the first
 * bad one, shows a message and leaves the record unchanged.
 */
#include "xel/dialog_paramsmtp.h"

#include <QMessageBox>
#include <QRegularExpressionValidator>

#include "core/xeldesc.h"
#include "forms/accessiblenames.h"
#include "xel/xelparamvalidators.h"

Dialog_ParamSMTP::Dialog_ParamSMTP(XelDesc *record, QWidget *parent)
    : QDialog(parent)
    , record(record)
{
    setupUi(this);
    AccessibleNames::nameGridFields(gridLayout); // each field by the caption of its row
    // Kept as a member so Save can check the same pattern anchored to the whole text.
    emailPattern = XelParam::emailPattern();
    // The validator only limits typing; it can leave an unfinished address in the field, which is
    // why Save checks again.
    auto *email = new QRegularExpressionValidator(emailPattern, this);
    lineEditSettingsSMTPPort->setValidator(new PortValidator(this));
    lineEditSettingsSMTPEmailDevice->setValidator(email);
    lineEditSettingsSMTPEmail1->setValidator(email);
    lineEditSettingsSMTPEmail2->setValidator(email);

    lineEditSettingsSMTPName->setText(record->smtpHost);
    lineEditSettingsSMTPServer->setText(record->smtpServ);
    lineEditSettingsSMTPPort->setText(QString::number(record->smtpPort));
    lineEditSettingsSMTPEmailDevice->setText(record->devEmail);
    lineEditSettingsSMTPLogin->setText(record->smtpLogin);
    lineEditSettingsSMTPPassword->setText(record->smtpPass);
    lineEditSettingsSMTPEmail1->setText(record->smtpEmail0);
    lineEditSettingsSMTPEmail2->setText(record->smtpEmail1);
}

Dialog_ParamSMTP::~Dialog_ParamSMTP() = default;

void Dialog_ParamSMTP::on_pushButtonParamSMTPSave_pressed()
{
    // anchoredPattern forces a match of the entire text, so an address with extra characters
    // before or after it fails.
    const QRegularExpression whole(QRegularExpression::anchoredPattern(emailPattern.pattern()));
    const struct {
        QLineEdit *edit;
        const char *message;
    } checks[] = {
        {lineEditSettingsSMTPEmailDevice, QT_TR_NOOP("Bad  Device email address")},
        {lineEditSettingsSMTPEmail1, QT_TR_NOOP("Bad  email address#1 for notifications")},
        {lineEditSettingsSMTPEmail2, QT_TR_NOOP("Bad  email address#2 for notifications")},
    };
    for (const auto &c : checks) {
        const QString text = c.edit->text();
        // An empty field is allowed and skips the check; only the first failing field is reported
        // and focused.
        if (!text.isEmpty() && !whole.match(text).hasMatch()) {
            // Modal over the dialog, without a nested event loop; the dialog stays.
            auto *box = new QMessageBox(QMessageBox::Information, QString(), tr(c.message),
                                        QMessageBox::Ok, this);
            box->setObjectName(QStringLiteral("badAddressBox"));
            box->setAttribute(Qt::WA_DeleteOnClose);
            // open() returns at once, so the return below runs before the box is answered and the
            // dialog stays open for correction; the box deletes itself when closed.
            box->open();
            c.edit->setFocus();
            return;
        }
    }
    record->smtpHost = lineEditSettingsSMTPName->text();
    record->smtpServ = lineEditSettingsSMTPServer->text();
    record->smtpPort = XelParam::portFromText(lineEditSettingsSMTPPort->text());
    record->devEmail = lineEditSettingsSMTPEmailDevice->text();
    record->smtpLogin = lineEditSettingsSMTPLogin->text();
    record->smtpPass = lineEditSettingsSMTPPassword->text();
    record->smtpEmail0 = lineEditSettingsSMTPEmail1->text();
    record->smtpEmail1 = lineEditSettingsSMTPEmail2->text();
    close();
}
