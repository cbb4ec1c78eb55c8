/*
 * Builds the port lists the search tries: the serial library's host listing, a comma-separated
 * list from the environment, and a function that chooses between the two each time it is called.
 * isUsbSerialPort filters host ports by device name or hardware id.
 */
#include "portenumerator.h"

#include <serial.h>

#include <QByteArray>
#include <QtGlobal>

#include <cctype>
#include <sstream>

PortEnumerator systemPortEnumerator()
{
    return [] {
        std::vector<PortDescription> out;
        try {
            for (const serial::PortInfo& info : serial::list_ports())
                out.push_back({info.port, info.description, info.hardware_id});
        } catch (const std::exception&) {
            // An unreadable device folder lists nothing; the search reports no instrument.
        }
        return out;
    };
}

bool isUsbSerialPort(const PortDescription& port)
{
    const std::string::size_type slash = port.port.rfind('/');
    const std::string name = slash == std::string::npos ? port.port : port.port.substr(slash + 1);
    // rfind at position 0 is a prefix test: "/dev/ttyUSB0" gives the name "ttyUSB0", which
    // matches.
    if (name.rfind("ttyACM", 0) == 0 || name.rfind("ttyUSB", 0) == 0)
        return true;
    std::string id = port.hardwareId;
    // Uppercasing makes the hardware-id test case-insensitive.
    for (char& c : id)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return id.find("USB") != std::string::npos;
}

std::vector<PortDescription> parsePortList(const std::string& list)
{
    std::vector<PortDescription> out;
    std::stringstream entries(list);
    std::string entry;
    while (std::getline(entries, entry, ',')) {
        const auto first = entry.find_first_not_of(" \t");
        const auto last = entry.find_last_not_of(" \t");
        if (first == std::string::npos)
            continue;
        // Trims spaces and tabs, so " /dev/ttyACM0 " becomes "/dev/ttyACM0". An all-blank entry
        // was already skipped above.
        entry = entry.substr(first, last - first + 1);
        if (entry == "none")
            continue;
        PortDescription port;
        port.port = entry;
        port.description = "named in the port list";
        port.named = true;
        out.push_back(port);
    }
    return out;
}

PortEnumerator defaultPortEnumerator()
{
    const PortEnumerator host = systemPortEnumerator();
    return [host] {
        // Checked on each call, so a variable set after construction still applies. A set but
        // empty variable gives no port.
        if (qEnvironmentVariableIsSet(kPortListVariable))
            return parsePortList(qgetenv(kPortListVariable).toStdString());
        return host();
    };
}
