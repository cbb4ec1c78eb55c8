#include "portenumerator.h"

#include <serial.h>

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
