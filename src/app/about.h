#pragma once

#include <QDialog>

namespace Ui {
class About;
}

// The about box: the program's name and version and the maker's contacts.
class About : public QDialog
{
    Q_OBJECT
public:
    explicit About(QWidget *parent = nullptr);
    ~About() override;

private:
    Ui::About *ui = nullptr;
};
