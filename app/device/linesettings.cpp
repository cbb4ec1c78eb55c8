/*
 * Opens the line on a descriptor of its own and copies its termios settings into a fixed byte
 * block. restore writes that block back when both the open and the read worked. Where termios is
 * unavailable, every member does nothing.
 */
#include "linesettings.h"

#include <cstring>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

static_assert(sizeof(termios) <= 128, "termios does not fit the saved block");

LineSettings::LineSettings(const std::string& path)
{
    // If the open fails, m_fd stays negative, so restore and the destructor do nothing.
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0)
        return;
    termios tio;
    if (tcgetattr(m_fd, &tio) == 0) {
        std::memcpy(m_termios, &tio, sizeof tio);
        m_saved = true;
    }
}

LineSettings::~LineSettings()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void LineSettings::restore()
{
    if (m_fd < 0 || !m_saved)
        return;
    termios tio;
    std::memcpy(&tio, m_termios, sizeof tio);
    tcsetattr(m_fd, TCSANOW, &tio);
}

#else

LineSettings::LineSettings(const std::string&) {}

LineSettings::~LineSettings() {}

void LineSettings::restore() {}

#endif
