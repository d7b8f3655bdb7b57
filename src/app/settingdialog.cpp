/*
 * Builds and tears down only the QDialog base; every setting keeps its member default.
 */
#include "app/settingdialog.h"

SettingDialog::SettingDialog(QWidget *parent) : QDialog(parent) {}
SettingDialog::~SettingDialog() = default;
