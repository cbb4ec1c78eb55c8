#pragma once

#include <functional>
#include <string>
#include <vector>

// One entry of the host's serial port list.
struct PortDescription {
    std::string port;
    std::string description;
    std::string hardwareId;
    // Named in a given port list: tried whatever kind of port it is.
    bool named = false;
};

// Gives the ports the search tries, in the order to try them.
using PortEnumerator = std::function<std::vector<PortDescription>()>;

// The serial library's listing of the host's ports.
PortEnumerator systemPortEnumerator();

// The environment variable that replaces the host's port list (the option --ports sets it):
// port paths separated by commas; empty or "none" lists no port at all.
constexpr const char* kPortListVariable = "ZONDARIS_PORTS";

// The ports of such a list, in its order, each marked `named`; "none", "" and empty entries
// name no port.
std::vector<PortDescription> parsePortList(const std::string& list);

// The port list of a Device built without one: the ports of ZONDARIS_PORTS when it is set (read
// at each search), else the host's.
PortEnumerator defaultPortEnumerator();

// A USB serial port (the instrument's link): a name of a USB serial driver (ttyACM*, ttyUSB*) or a
// hardware id naming a USB device. On-board ports (ttyS*, the system console among them) are not.
bool isUsbSerialPort(const PortDescription& port);
