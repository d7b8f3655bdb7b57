#pragma once

#include <QDialog>

namespace Ui {
class LanguageChange;
}

// A fixed dialog that shows English as the interface language and offers no
// choice; the language is chosen in the settings dialog.
class LanguageChange : public QDialog
{
    Q_OBJECT
public:
    explicit LanguageChange(QWidget *parent = nullptr);
    ~LanguageChange() override;

private:
    Ui::LanguageChange *ui = nullptr;
};
