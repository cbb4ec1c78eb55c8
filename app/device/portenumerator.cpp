#include "portenumerator.h"

#include <serial.h>

#include <cctype>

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
    if (name.rfind("ttyACM", 0) == 0 || name.rfind("ttyUSB", 0) == 0)
        return true;
    std::string id = port.hardwareId;
    for (char& c : id)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return id.find("USB") != std::string::npos;
}
