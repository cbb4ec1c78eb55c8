#include "portlock.h"

#if defined(__unix__) || defined(__APPLE__)
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>

namespace
{

// The live process, other than this one, that a lock file names; 0 when none (no file, no
// number, a process that has ended).
long lockFileOwner(const std::string& file)
{
    std::ifstream in(file);
    long pid = 0;
    if (!(in >> pid) || pid <= 0 || pid == long(::getpid()))
        return 0;
    if (::kill(pid_t(pid), 0) == 0 || errno == EPERM)
        return pid;
    return 0; // a stale lock file
}

} // namespace

PortLock::PortLock(const std::string& path, const std::string& lockFolder)
{
    const long owner = lockFileOwner(lockFolder + "/" + lockFileName(path));
    if (owner != 0) {
        m_reason = "locked by process " + std::to_string(owner);
        return;
    }
    m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        m_reason = std::strerror(errno);
        return;
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        m_reason = errno == EWOULDBLOCK ? "in use by another program" : std::strerror(errno);
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_held = true;
}

PortLock::~PortLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // the lock goes with the descriptor
}

#else

PortLock::PortLock(const std::string&, const std::string&) : m_held(true) {}

PortLock::~PortLock() {}

#endif

std::string PortLock::lockFileName(const std::string& path)
{
    std::string name = path.rfind("/dev/", 0) == 0 ? path.substr(5) : path;
    for (char& c : name)
        if (c == '/')
            c = '_';
    return "LCK.." + name;
}
