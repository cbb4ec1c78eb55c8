#pragma once

#include <functional>
#include <string>
#include <vector>

// One entry of the host's serial port list.
struct PortDescription {
    std::string port;
    std::string description;
    std::string hardwareId;
};

// Gives the ports the search tries, in the order to try them.
using PortEnumerator = std::function<std::vector<PortDescription>()>;

// The serial library's listing of the host's ports.
PortEnumerator systemPortEnumerator();

// A USB serial port (the instrument's link): a name of a USB serial driver (ttyACM*, ttyUSB*) or a
// hardware id naming a USB device. On-board ports (ttyS*, the system console among them) are not.
bool isUsbSerialPort(const PortDescription& port);
