// The XEL-08 form's side of the TCP link.
#include <QTcpSocket>

#include "xel/xelform.h"

void XelForm::updateTcpProgress() {}
void XelForm::updateTcpError(QAbstractSocket::SocketError) {}
