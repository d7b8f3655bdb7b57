#pragma once

class QObject;
class QRegularExpressionValidator;

// The address validator shared by the device editor and the wizard's connect
// page: only digits and dots that can still become a dotted quad get in.
QRegularExpressionValidator *newAddressValidator(QObject *parent);
