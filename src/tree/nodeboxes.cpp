#include "tree/nodeboxes.h"

#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

void showNodeInfoBox(const QString &title, const QString &text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok);
    box.setWindowIcon(QIcon(QStringLiteral(":/resource/info.png")));
    const QPixmap picture(QStringLiteral(":/resource/info.ico"));
    if (!picture.isNull())
        box.setIconPixmap(picture);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

QRegularExpressionValidator *newAddressValidator(QObject *parent)
{
    const QString octet = QStringLiteral("([0-1]?[0-9]?[0-9]|2[0-4][0-9]|25[0-5])");
    const QString dot = QStringLiteral("\\.");
    const QRegularExpression pattern(QStringLiteral("^") + octet + dot + octet + dot + octet + dot
                                     + octet + QStringLiteral("$"));
    return new QRegularExpressionValidator(pattern, parent);
}
