#include "app/languagechange.h"

#include <QDialogButtonBox>

#include "ui_languagechange.h"

LanguageChange::LanguageChange(QWidget *parent) : QDialog(parent), ui(new Ui::LanguageChange)
{
    ui->setupUi(this);
    // The dialog is placed by hand: its buttons, translated and at a larger
    // font, get the width they need, centred, and the dialog grows around them.
    QDialogButtonBox *buttons = ui->buttonBox;
    const int width = qMax(buttons->width(), buttons->sizeHint().width());
    const int edge = ui->groupBox->x();
    if (width + 2 * edge > this->width())
        setFixedWidth(width + 2 * edge);
    buttons->setGeometry((this->width() - width) / 2, buttons->y(), width, buttons->height());
    ui->radioButton->setChecked(true);
    ui->radioButton_2->setChecked(false);
    ui->radioButton->setEnabled(false);
    ui->radioButton_2->setEnabled(false);
}

LanguageChange::~LanguageChange()
{
    delete ui;
}
