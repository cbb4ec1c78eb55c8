#pragma once

#include <string>

// Keeps a serial port for this process, so two programs never talk to one instrument. It refuses
// a port whose UUCP lock file ("LCK.." and the device name in the lock folder, the lock of
// minicom and its kind) names another live process, and otherwise takes an exclusive flock on a
// descriptor of its own, which every instance of the application honours (TIOCEXCL would not
// stop a second instance run by root). The lock lasts as long as the object. Does nothing where
// there are no such locks (the port is then never refused).
class PortLock
{
public:
    static constexpr const char* kDefaultLockFolder = "/var/lock";

    explicit PortLock(const std::string& path, const std::string& lockFolder = kDefaultLockFolder);
    ~PortLock();
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;

    // The port is this process's: no other live process holds it.
    bool isHeld() const { return m_held; }
    // Why the port was refused ("" when held).
    const std::string& reason() const { return m_reason; }

    // The lock file name of a port: "LCK.." and its path below /dev with '/' as '_'
    // ("/dev/ttyUSB0": "LCK..ttyUSB0", "/dev/pts/3": "LCK..pts_3").
    static std::string lockFileName(const std::string& path);

private:
    int m_fd = -1;
    bool m_held = false;
    std::string m_reason;
};
