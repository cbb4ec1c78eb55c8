/*
 * Builds the Russian status-line texts of the instrument panel: the live position reading of the
 * instrument, and the messages for a connected device and for a device that was not found.
 */
#include "devicestatustext.h"

#include "constants.h"

QString deviceStatusText(int type, const QString& port, qint32 xpos, qint32 probeHight, qint32 consoleHight)
{
    const QString prefix = QStringLiteral("Устройство ") + port;
    if (type == AT_PROFILE)
        return prefix + QStringLiteral(" с показателем z: ") + QString::number(consoleHight);

    // x and probe height arrive in micrometres and console height in nanometres. For example, xpos
    // 12345 shows 12.345, consoleHight 1500000 shows 1.5, and 900 nm gives 0.0009, which is not
    // above 0.001 and so reads "0".
    const double x = xpos / 1000.0;
    const double z1 = probeHight / 1000.0;
    const double z2 = consoleHight / 1000000.0;
    const QString z2Text = z2 > 0.001 ? QString::number(z2, 'g', 6) : QStringLiteral("0");
    return prefix + QStringLiteral(" с показателями x: ") + QString::number(x, 'g', 6) +
           QStringLiteral("мм , z1: ") + QString::number(z1, 'g', 6) + QStringLiteral(" мм, z2: ") + z2Text +
           QStringLiteral(" мм");
}

QString deviceConnectedText(const QString& port)
{
    return QStringLiteral("Устройство ") + port + QStringLiteral(" соединено");
}

QString deviceNotFoundText()
{
    return QStringLiteral("Устройство не найдено");
}
