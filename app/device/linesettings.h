#pragma once

#include <string>

// Keeps a serial line's settings (speed, framing, modes) from before the search opened it, so a
// port that turns out not to be the instrument (for example the system console) gets them back.
// Holds a descriptor of its own while alive, so closing it never hangs up the line while the
// adopted port object still has it open. Does nothing where the line cannot be read.
class LineSettings
{
public:
    explicit LineSettings(const std::string& path);
    ~LineSettings();
    LineSettings(const LineSettings&) = delete;
    LineSettings& operator=(const LineSettings&) = delete;

    // Puts the saved settings back.
    void restore();

private:
    int m_fd = -1;
    bool m_saved = false;
    unsigned char m_termios[128] = {};
};
