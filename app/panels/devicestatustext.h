#pragma once

#include <QString>

// The panel's live status line for the instrument on `port`. On the profile instrument
// (type 2) it shows the raw indicator value; on the contour instruments the x position and
// probe height (micrometres) and the console height (nanometres), all as millimetres.
// The console height reads "0 мм" while it is 1000 nm or less.
QString deviceStatusText(int type, const QString& port, qint32 xpos, qint32 probeHight, qint32 consoleHight);

// "Устройство <port> соединено".
QString deviceConnectedText(const QString& port);
// "Устройство не найдено".
QString deviceNotFoundText();
