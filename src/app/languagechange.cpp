#include "app/languagechange.h"

#include "ui_languagechange.h"

LanguageChange::LanguageChange(QWidget *parent) : QDialog(parent), ui(new Ui::LanguageChange)
{
    ui->setupUi(this);
    ui->radioButton->setChecked(true);
    ui->radioButton_2->setChecked(false);
    ui->radioButton->setEnabled(false);
    ui->radioButton_2->setEnabled(false);
}

LanguageChange::~LanguageChange()
{
    delete ui;
}
