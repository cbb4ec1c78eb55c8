#pragma once

#include <QByteArray>
#include <QVector>

// The exact bytes of the instrument's commands. Pure functions; `Device` sends them.

// Jog commands. X carries the opposite sign letter: moveX(1) is "DX-".
QByteArray moveXCommand(int val);
QByteArray moveYCommand(int val);
QByteArray moveZCommand(int val);

// Start of a trace by the instrument type and the measurement mode; empty when none goes out.
QByteArray startTraceCommand(int deviceType, int measurementMode);

// "Ka" + the reference Ra in thousandths (rounded), at least five digits.
QByteArray calibrationRaCommand(double raMicrometres);

// "PS" + spd on the profile instrument, "SX" + spd on the others.
QByteArray speedCommand(int deviceType, int spd);
// "PF" + (index + 1).
QByteArray filterCommand(int index);
// "PL" + the character '0' + n.
QByteArray traceLengthCommand(int n);
// "P", "d" for needle pressing 1 (down) else "u", then the force in decimal.
QByteArray pressingCommand(int needlePressing, int powerPressing);
// "KX", "KZ", "KR" with the values; values of 9 or less get a leading "0".
QVector<QByteArray> resolutionScalingCommands(int x, int z, int r);
// "R" + the millimetres per rotation in hundredths as four digits.
QByteArray mmPerRotationCommand(double value);
// Ends a thermal-printer transmission.
QByteArray thermalPrinterEnd();
