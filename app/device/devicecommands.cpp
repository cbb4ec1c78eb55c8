/*
 * Builds the exact bytes of each instrument command from plain values; every function returns a
 * new QByteArray and sends nothing. The jog commands share `move`, which writes "D", the axis and
 * a sign letter, and the resolution commands share `scaled`, which pads small values to two
 * digits.
 */
#include "devicecommands.h"

#include "constants.h"

#include <QString>

#include <cmath>

namespace
{

QByteArray move(char axis, char positive, char negative, int val)
{
    QByteArray cmd("D");
    cmd += axis;
    // Zero always sends '0' whatever the axis; otherwise the caller's letters decide, so the X
    // axis, given '-' as its positive letter, turns 1 into "DX-".
    cmd += val == 0 ? '0' : (val > 0 ? positive : negative);
    return cmd;
}

QByteArray scaled(const char* prefix, int value)
{
    QByteArray cmd(prefix);
    // Pads only values up to 9: scaled("KZ", 5) gives "KZ05", while scaled("KZ", 12) gives "KZ12".
    if (value <= 9)
        cmd += '0';
    cmd += QByteArray::number(value);
    return cmd;
}

} // namespace

QByteArray moveXCommand(int val)
{
    return move('X', '-', '+', val);
}

QByteArray moveYCommand(int val)
{
    return move('Y', '+', '-', val);
}

QByteArray moveZCommand(int val)
{
    return move('Z', '+', '-', val);
}

QByteArray startTraceCommand(int deviceType, int measurementMode)
{
    if (deviceType == AT_CONTOUR || deviceType == AT_CONTOUR_PROFILE) {
        // Modes 0 and 2 send the same "CS"; any other mode gives an empty array.
        switch (measurementMode) {
        case 0:
        case 2:
            return "CS";
        case 1:
            return "Cs";
        case 3:
            return "CL";
        default:
            return {};
        }
    }
    if (deviceType == AT_PROFILE || deviceType == AT_ADDITIONAL_TRACE)
        return "CS";
    return {};
}

QByteArray calibrationRaCommand(double ra)
{
    // Rounded: 1.001 µm is 1000.9999… thousandths in binary and must go out as 01001.
    const long long code = std::llround(ra * 1000.0);
    QByteArray digits = QByteArray::number(code);
    // Pads to at least five digits: Ra 0.25 gives code 250 and "Ka00250"; longer codes stay whole.
    if (digits.size() < 5)
        digits = QByteArray(5 - digits.size(), '0') + digits;
    return "Ka" + digits;
}

QByteArray speedCommand(int deviceType, int spd)
{
    return (deviceType == AT_PROFILE ? QByteArray("PS") : QByteArray("SX")) + QByteArray::number(spd);
}

QByteArray filterCommand(int index)
{
    return "PF" + QByteArray::number(index + 1);
}

QByteArray traceLengthCommand(int n)
{
    QByteArray cmd("PL");
    cmd += char('0' + n);
    return cmd;
}

QByteArray pressingCommand(int needlePressing, int powerPressing)
{
    QByteArray cmd("P");
    cmd += needlePressing == MovementSettings::NP_DOWN ? 'd' : 'u';
    cmd += QByteArray::number(powerPressing);
    return cmd;
}

QVector<QByteArray> resolutionScalingCommands(int x, int z, int r)
{
    return {scaled("KX", x), scaled("KZ", z), scaled("KR", r)};
}

QByteArray mmPerRotationCommand(double value)
{
    // Six significant digits, then the point removed: 1.5 becomes "15", size 2 and below 10, so
    // "0150"; 12 becomes "12" and "1200"; 1.25 becomes "125" and "0125".
    QString s = QString::number(value, 'g', 6);
    s.remove(QLatin1Char('.'));
    switch (s.size()) {
    case 1:
        s = "0" + s + "00";
        break;
    case 2:
        s = value >= 10 ? s + "00" : "0" + s + "0";
        break;
    case 3:
        s = value >= 10 ? s + "0" : "0" + s;
        break;
    default:
        break;
    }
    return "R" + s.toUtf8();
}

QByteArray thermalPrinterEnd()
{
    // The length is given so both bytes are taken as they stand.
    return QByteArray("\xD9\x31", 2);
}
