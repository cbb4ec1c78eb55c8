#pragma once

#include <fstream>
#include <mutex>
#include <string>

// Log levels, used as LogLevel::INFO; any other value is written as "UNKNOWN".
namespace LogLevel
{
enum : int { DEBUG = 0, INFO = 1, WARNING = 2, ERROR = 3, CRITICAL = 4 };
}

// The level's name as written in the log: "DEBUG" … "CRITICAL", "UNKNOWN" otherwise.
const char* logLevelName(int level);

// One plain-text log file per run, "<dir>/%Y_%m_%d_%H_%M_%S.txt". Lines are written and
// flushed whole under a lock, so any thread may log.
class Logger
{
public:
    // Creates `dir`, prunes it to `keep` earlier log files and opens this run's file.
    explicit Logger(const std::string& dir = "logs", int keep = 152);
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // Appends "[<local time>] LEVEL: text"; dropped when the file is not open.
    void log(int level, const std::string& text);

    bool isOpen() const { return m_out.is_open(); }
    const std::string& fileName() const { return m_fileName; }

    // True for names this writer gives its files ("YYYY_MM_DD_hh_mm_ss.txt").
    static bool isLogFileName(const std::string& name);

private:
    std::mutex m_lock;
    std::ofstream m_out;
    std::string m_fileName;
};

// The process's log writer, built before main runs.
extern Logger logger;

class QString;
// An INFO line of the log (an operator's action, a result).
void logInfo(const QString& text);
