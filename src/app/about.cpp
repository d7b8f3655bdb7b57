/*
 * Sets up the about box from its designer form, which it owns and deletes.
 */
#include "app/about.h"

#include "ui_about.h"

About::About(QWidget *parent) : QDialog(parent), ui(new Ui::About)
{
    ui->setupUi(this);
}

About::~About()
{
    delete ui;
}
