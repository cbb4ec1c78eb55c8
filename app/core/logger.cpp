/*
 * Writes one timestamped log file per run into a folder it creates and prunes. The constructor
 * names the file from the local time, deletes the oldest files of that naming until `keep` remain,
 * then opens the new file for appending. log() formats each line and flushes it under the object's
 * mutex. The global `logger` is the instance the program writes through, and logInfo passes Qt
 * text to it at INFO level.
 */
#include "logger.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <vector>

namespace fs = std::filesystem;

namespace
{

std::string formatNow(const char* format)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[64];
    // strftime gives 0 when the text does not fit the 64 bytes, and the string is then empty.
    const size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, n);
}

// Deletes the log files that sort first until at most `keep` remain. Only names this
// writer gives are counted and deleted; anything else in the folder is left alone.
void prune(const fs::path& dir, int keep)
{
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (Logger::isLogFileName(name) && it->is_regular_file(ec))
            names.push_back(name);
    }
    if (int(names.size()) <= keep)
        return;
    // The names are zero-padded local times, so text order is time order and the first names are
    // the oldest. Example: keep 2 with four files found gives excess 2, and the two earliest are
    // removed. A negative keep removes them all.
    std::sort(names.begin(), names.end());
    const size_t excess = names.size() - size_t(std::max(keep, 0));
    for (size_t i = 0; i < excess; ++i)
        fs::remove(dir / names[i], ec);
}

} // namespace

Logger logger;

const char* logLevelName(int level)
{
    switch (level) {
    case LogLevel::DEBUG:
        return "DEBUG";
    case LogLevel::INFO:
        return "INFO";
    case LogLevel::WARNING:
        return "WARNING";
    case LogLevel::ERROR:
        return "ERROR";
    case LogLevel::CRITICAL:
        return "CRITICAL";
    default:
        return "UNKNOWN";
    }
}

bool Logger::isLogFileName(const std::string& name)
{
    // YYYY_MM_DD_hh_mm_ss.txt
    static const char pattern[] = "dddd_dd_dd_dd_dd_dd.txt";
    // The pattern has 23 characters before its terminating zero. Each 'd' accepts any digit, so
    // the digits are not checked as a real time.
    if (name.size() != sizeof pattern - 1)
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        if (pattern[i] == 'd') {
            if (!std::isdigit(static_cast<unsigned char>(name[i])))
                return false;
        } else if (pattern[i] != name[i]) {
            return false;
        }
    }
    return true;
}

Logger::Logger(const std::string& dir, int keep)
{
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::string base = formatNow("%Y_%m_%d_%H_%M_%S.txt");
    m_fileName = dir + "/" + base;
    // Pruning runs before the open, so this run's file is not counted among the `keep`. A relative
    // dir is joined to the working directory, while an absolute one replaces it under the /
    // operator.
    prune(fs::current_path(ec) / dir, keep);
    // A second start within the same second appends to that second's file instead of
    // wiping the earlier run's log.
    m_out.open(m_fileName, std::ios::out | std::ios::app);
    if (!m_out.is_open())
        std::cerr << "Error opening log file." << std::endl;
}

Logger::~Logger()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_out.is_open())
        m_out.close();
}

void Logger::log(int level, const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_lock);
    std::string line = "[" + formatNow("%Y-%m-%d %H:%M:%S") + "] " + logLevelName(level) + ": " + text + "\n";
    if (!m_out.is_open())
        return;
    m_out << line;
    m_out.flush();
}

void logInfo(const QString& text)
{
    logger.log(LogLevel::INFO, text.toStdString());
}
