/*
 * Holds the program's settings as fields read from an INI file at construction and writes them
 * back as generation-numbered snapshots of keys. keys() copies every field under the settings
 * lock. save() and flush() write a snapshot on the caller's thread, while saveSoon() hands the
 * newest snapshot to a writer thread, started on first use, that gathers changes arriving within
 * 150 ms into one write. write() runs under one process-wide mutex that also guards the generation
 * last written, the failure text and its listener, so an older snapshot never replaces a newer
 * one. The destructor stops the thread and writes what was still pending.
 */
#include "settings.h"

#include "constants.h"
#include "logger.h"
#include "threadhandoff.h"
#include "writefailuretext.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QVariant>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace
{

// Upper bound for list counts read from the file: a damaged count must not make
// loading loop for billions of keys.
constexpr int maxListCount = 4096;

// The five calibration keys of each console, in the same order as defaultConsoleCalibration and as
// the five-value vectors in consoleCalibrations.
const char* const consoleSuffixes[5] = {"/tool_head_radius_down", "/tool_head_radius_up",
                                        "/double_sided_probe_high", "/needle_bias", "/roughness_ratio"};

// Readers that fall back to the default when the stored text is no valid value.
double readDouble(const QSettings& s, const QString& key, double def)
{
    bool ok = false;
    // A text that does not convert, or that converts to infinity or NaN, falls back to def.
    const double v = s.value(key, def).toDouble(&ok);
    return ok && std::isfinite(v) ? v : def;
}

int readInt(const QSettings& s, const QString& key, int def)
{
    const QVariant raw = s.value(key, def);
    bool ok = false;
    // Example: "3.0" fails toInt, then reads as 3.0 and returns 3; "2.6" gives 3. The 2e9 bound
    // keeps lround inside int, so "5e9" gives def.
    int v = raw.toInt(&ok);
    if (ok)
        return v;
    // "3.0" and the like are integers written as reals.
    const double d = raw.toDouble(&ok);
    if (ok && std::isfinite(d) && std::fabs(d) < 2.0e9)
        return int(std::lround(d));
    return def;
}

int readInt(const QSettings& s, const QString& key, int def, int lo, int hi)
{
    // An out-of-range value is clamped rather than reset: 150 with hi 100 gives 100.
    return std::clamp(readInt(s, key, def), lo, hi);
}

bool readBool(const QSettings& s, const QString& key, bool def)
{
    // As Qt reads a stored boolean: true unless empty, "0" or "false" (in any case).
    return s.value(key, def).toBool();
}

QString readText(const QSettings& s, const QString& key, const QString& def)
{
    // A missing key yields def; any stored text is taken as it is.
    return s.value(key, def).toString();
}

// Every QSettings of a settings file lives under this lock: Qt keeps one cache of each INI file
// for all of them, shared with the writer thread, and orders it with a lock of its own that the
// thread checker cannot see.
std::mutex& qsettingsMutex()
{
    // A function-local static, so it exists before the first use, whatever order the statics of
    // other files are built in.
    static std::mutex m;
    return m;
}

// Changes requested within this long of each other are written once.
constexpr std::chrono::milliseconds kCoalesce(150);

} // namespace

// State of the background writer, held through a unique_ptr. Its first fields belong to the writer
// mutex, and the rest to qsettingsMutex().
struct Settings::Writer {
    std::mutex mutex; // guards `pending`, `keys` and `stopping`
    std::condition_variable wake;
    // True while `keys` holds a snapshot the thread has not yet taken; flush() also clears it.
    bool pending = false;
    Keys keys; // the newest keys asked to be written, read on the asking thread
    // Set only by the destructor; the thread ends on it.
    bool stopping = false;
    // Started by the first saveSoon() and joined in the destructor.
    std::thread thread;
    quint64 written = 0; // generation of the keys last written; under qsettingsMutex()
    // Under qsettingsMutex(): the last write's failure (empty: none) and who is told of one.
    QString failure;
    std::function<void(const QString&)> listener;
};

Settings::Lock::Lock(const Settings& settings) : m_locker(&settings.mutex), m_mutex(&settings.mutex)
{
    // Qt's mutex is invisible to ThreadSanitizer: the lock tells it about the ordering it gives.
    ThreadHandOff::take(m_mutex);
}

Settings::Lock::~Lock()
{
    // Announced before m_locker unlocks.
    ThreadHandOff::give(m_mutex);
}

QString defaultServicePasswordHash()
{
    return QStringLiteral("pbkdf2-sha256$10000$7a6e2d7365727669636532303236$"
                          "7259abe9544bd86009e17b609584a6ff96ba66b645506c3833db86ded8744965");
}

QString defaultDeveloperCodeHash()
{
    return QStringLiteral("pbkdf2-sha256$10000$7a6e2d646576656c6f7065722d3236$"
                          "d1de5ce18a5cc6adc219e646f9353fc7462ede6f22cc1a2770de7c5cd6f0d0a4");
}

// The order matches consoleSuffixes: the two radii, the probe height, the needle bias and the
// ratio.
QVector<double> defaultConsoleCalibration()
{
    return {20.0, 20.0, 22.0, 0.0, 6.2};
}

Settings& Settings::instance()
{
    // Thread-safe first construction (magic static).
    static Settings settings(QStringLiteral("settings.ini"));
    // The path is relative, so QSettings looks for the file in the working directory.
    return settings;
}

Settings::Settings(const QString& path) : m_path(path), m_writer(std::make_unique<Writer>())
{
    // These defaults are set before load() because load() passes them as the fallbacks for their
    // keys.
    default_trace_file_name = QStringLiteral("Деталь");
    factory_name = QStringLiteral("Завод");
    graph_color = defaultGraphColor;
    selected_graph_color = defaultSelectedGraphColor;
    visual_objects_color = defaultVisualObjectsColor;
    current_controller_name = QStringLiteral("No name");
    current_console = QStringLiteral("No console");
    load();
}

void Settings::load()
{
    // The cache lock is held for the whole read, so a write on the writer thread cannot interleave
    // with it.
    const std::lock_guard<std::mutex> cache(qsettingsMutex());
    QSettings s(m_path, QSettings::IniFormat);

    alternative_managment = readBool(s, "device/alternative_managment", false);
    // Example: a stored 0 becomes 1, and 250 becomes 100.
    power_pressing = readInt(s, "device/power_pressing", 1, 1, 100);
    spinbox_filter_length_index =
        readInt(s, "device/spinbox_filter_length_index", 1, 0, cutoffLengths.size() - 1);
    trace_length = readInt(s, "device/trace_length", 1, 0, 1000000);
    measurement_mode = readInt(s, "device/measurement_mode", 0, 0, 3);
    device_type = readInt(s, "device/device_type", 2, AT_CONTOUR, AT_PROFILE);

    tool_head_radius_down = readDouble(s, "calibration/tool_head_radius_down", 20.0);
    tool_head_radius_up = readDouble(s, "calibration/tool_head_radius_up", 20.0);
    double_sided_probe_high = readDouble(s, "calibration/double_sided_probe_high", 22.0);
    needle_bias = readDouble(s, "calibration/needle_bias", 0.0);
    rack_prpendicular = readDouble(s, "calibration/rack_prpendicular", 0.0);
    reference_ball_radius = readDouble(s, "calibration/reference_ball_radius", 15.875);
    roughness_reference_value = readDouble(s, "calibration/roughness_reference_value", 1.2);
    roughness_ratio = readDouble(s, "calibration/roughness_ratio", 6.2);
    calibration_Ra_value = readDouble(s, "calibration/calibration_Ra_value", 1.0);
    x_axis_compression_ratio = readDouble(s, "calibration/x_axis_compression_ratio", 1.0);
    y_axis_compression_ratio = readDouble(s, "calibration/y_axis_compression_ratio", 1.0);
    displacement_coefficient = readDouble(s, "calibration/displacement_coefficient", 0.0);
    upload_device_settings = readBool(s, "calibration/upload_device_settings", false);

    default_trace_file_name = readText(s, "servise/default_trace_file_name", default_trace_file_name);
    factory_name = readText(s, "servise/factory_name", factory_name);
    demo_regime = readBool(s, "servise/demo_regime", false);
    // These three are read without bounds.
    scale_x_resolution = readInt(s, "servise/scale_x_resolution", 2);
    scale_z_resolution = readInt(s, "servise/scale_z_resolution", 2);
    scale_r_resolution = readInt(s, "servise/scale_r_resolution", 2);
    is_developer_mode = readBool(s, "servise/is_developer_mode", false);
    is_disabled_gauss_filter = readBool(s, "servise/is_disabled_gauss_filter", true);
    is_disabled_radius_elimination = readBool(s, "servise/is_disabled_radius_elimination", true);
    // Surrounding blanks are trimmed, and an empty or missing key gives the built-in hash, so
    // clearing the key brings back the default.
    service_password_hash = readText(s, "servise/service_password_hash", QString()).trimmed();
    if (service_password_hash.isEmpty())
        service_password_hash = defaultServicePasswordHash();
    developer_code_hash = readText(s, "servise/developer_code_hash", QString()).trimmed();
    if (developer_code_hash.isEmpty())
        developer_code_hash = defaultDeveloperCodeHash();
    // The three helpers read from the same QSettings, still under the cache lock taken above.
    loadViewKeys(s);
    loadParamLists(s);
    loadPeopleAndConsoles(s);
}

void Settings::loadViewKeys(const QSettings& s)
{
    // The bounds are given as NP_UP, then NP_DOWN, with NP_DOWN as the default.
    needle_pressing = readInt(s, "movement/needle_pressing", MovementSettings::NP_DOWN,
                              MovementSettings::NP_UP, MovementSettings::NP_DOWN);
    current_speed = readInt(s, "movement/current_speed", 0, 0, 1000);
    mm_per_rotation = readDouble(s, "movement/mm_per_rotation", 1.0);

    angles_in_deg = readBool(s, "view/angles_in_deg", false);
    axis_unit = readInt(s, "view/axis_unit", 0, 0, 2);

    alternative_measurement = readBool(s, "preferenses/alternative_measurement", false);
    meadian_filter = readBool(s, "preferenses/meadian_filter", false);
    thread_angle_compensation = readBool(s, "preferenses/thread_angle_compensation", false);
    base_filter = readBool(s, "preferenses/base_filter", false);
    meadian_filter_value = readInt(s, "preferenses/meadian_filter_value", 3, 1, 100001);
    thread_angle_compensation_value = readDouble(s, "preferenses/thread_angle_compensation_value", 0.0);
    histogramm_density_value = readInt(s, "preferenses/histogramm_density_value", 10, 1, 100);
    standartisation_value = readInt(s, "preferenses/standartisation_value", 0, 0, 1);
    is_ask_before_change_filter = readBool(s, "preferenses/is_ask_before_change_filter", true);
    profile_filter_mode = readInt(s, "preferenses/profile_filter_mode", 0, 0, 2);
    is_accept_filter = readBool(s, "preferenses/is_accept_filter", true);
    inscribed_circle_radius_measurement =
        readDouble(s, "preferenses/inscribed_circle_radius_measurement", 1.0);
    graph_color = readText(s, "preferenses/graph_color", defaultGraphColor);
    selected_graph_color = readText(s, "preferenses/selected_graph_color", defaultSelectedGraphColor);
    visual_objects_color = readText(s, "preferenses/visual_objects_color", defaultVisualObjectsColor);
}

void Settings::loadParamLists(const QSettings& s)
{
    // Parameter lists, then every name missing from both goes to the hidden list.
    enabled_params_count = readInt(s, "preferenses/enabled_params_count", 0, 0, maxListCount);
    // With no stored counts, every entry of profileParamNames goes to the disabled list, each read
    // with its own name as the default.
    disabled_params_count =
        readInt(s, "preferenses/disabled_params_count", profileParamNames.size(), 0, maxListCount);
    enabledParams.clear();
    disabledParams.clear();
    // A missing enabled_i key is stored as an empty name.
    for (int i = 0; i < enabled_params_count; ++i)
        enabledParams.insert(i, readText(s, QStringLiteral("preferenses/enabled_%1").arg(i), QString()));
    for (int i = 0; i < disabled_params_count; ++i)
        disabledParams.insert(
            i, readText(s, QStringLiteral("preferenses/disabled_%1").arg(i), profileParamNames.value(i)));
    QSet<QString> present;
    for (const QString& n : qAsConst(enabledParams))
        present.insert(n);
    for (const QString& n : qAsConst(disabledParams))
        present.insert(n);
    // Names found in neither list are added after the last disabled key. Example: 3 enabled and 10
    // disabled with 2 names absent from both gives keys 10 and 11.
    int next = disabledParams.isEmpty() ? 0 : disabledParams.lastKey() + 1;
    for (auto it = profileParamNames.cbegin(); it != profileParamNames.cend(); ++it)
        if (!present.contains(it.value()))
            disabledParams.insert(next++, it.value());
    // The keys are now 0 to size - 1 in both maps, which appendListKeys relies on when it reads
    // value(i) for i below the count.
    enabled_params_count = enabledParams.size();
    disabled_params_count = disabledParams.size();
}

void Settings::loadPeopleAndConsoles(const QSettings& s)
{
    controllers.clear();
    const int controllerCount = readInt(s, "controllers/count", 0, 0, maxListCount);
    for (int i = 0; i < controllerCount; ++i)
        controllers.append(readText(s, QStringLiteral("controllers/c_%1").arg(i), QString()));

    consoles.clear();
    consoleCalibrations.clear();
    const int consoleCount = readInt(s, "consoles/count", 0, 0, maxListCount);
    // current_console is not checked against the console list.
    current_console = readText(s, "consoles/current_console", current_console);
    const QVector<double> defaults = defaultConsoleCalibration();
    for (int i = 0; i < consoleCount; ++i) {
        const QString prefix = QStringLiteral("consoles/p_%1").arg(i);
        const QString name = readText(s, prefix, QString());
        consoles.append(name);
        QVector<double> values(5);
        for (int k = 0; k < 5; ++k)
            values[k] = readDouble(s, prefix + QLatin1String(consoleSuffixes[k]), defaults[k]);
        // The calibrations are keyed by name, so a repeated name keeps only the values of its last
        // entry while both names stay in `consoles`.
        consoleCalibrations.insert(name, values);
    }
    // Read after the list and not checked against it.
    current_controller_name = readText(s, "controllers/current_controller_name", current_controller_name);
}

Settings::Keys Settings::keys() const
{
    const Lock lock(*this);
    Keys k;
    // Each snapshot takes a higher number, and write() uses it to drop older ones. Example:
    // snapshot 5 queued for the thread, then save() writing 6, means the thread skips 5 when it
    // arrives.
    k.generation = ++m_generation;
    // A capacity hint for the 50-odd fixed keys and the list keys added after them.
    k.values.reserve(128);
    const auto set = [&k](const QString& key, const QVariant& value) { k.values.append({key, value}); };

    set("device/alternative_managment", alternative_managment);
    set("device/power_pressing", power_pressing);
    set("device/spinbox_filter_length_index", spinbox_filter_length_index);
    set("device/trace_length", trace_length);
    set("device/measurement_mode", measurement_mode);
    set("device/device_type", device_type);

    set("calibration/tool_head_radius_down", tool_head_radius_down);
    set("calibration/tool_head_radius_up", tool_head_radius_up);
    set("calibration/double_sided_probe_high", double_sided_probe_high);
    set("calibration/needle_bias", needle_bias);
    set("calibration/rack_prpendicular", rack_prpendicular);
    set("calibration/reference_ball_radius", reference_ball_radius);
    set("calibration/roughness_reference_value", roughness_reference_value);
    set("calibration/roughness_ratio", roughness_ratio);
    set("calibration/calibration_Ra_value", calibration_Ra_value);
    set("calibration/x_axis_compression_ratio", x_axis_compression_ratio);
    set("calibration/y_axis_compression_ratio", y_axis_compression_ratio);
    set("calibration/displacement_coefficient", displacement_coefficient);
    set("calibration/upload_device_settings", upload_device_settings);

    set("servise/default_trace_file_name", default_trace_file_name);
    set("servise/factory_name", factory_name);
    set("servise/demo_regime", demo_regime);
    set("servise/scale_x_resolution", scale_x_resolution);
    set("servise/scale_z_resolution", scale_z_resolution);
    set("servise/scale_r_resolution", scale_r_resolution);
    set("servise/is_developer_mode", is_developer_mode);
    set("servise/is_disabled_gauss_filter", is_disabled_gauss_filter);
    set("servise/is_disabled_radius_elimination", is_disabled_radius_elimination);
    set("servise/service_password_hash", service_password_hash);
    set("servise/developer_code_hash", developer_code_hash);

    set("movement/needle_pressing", needle_pressing);
    set("movement/current_speed", current_speed);
    set("movement/mm_per_rotation", mm_per_rotation);

    set("view/angles_in_deg", angles_in_deg);
    set("view/axis_unit", axis_unit);

    set("preferenses/alternative_measurement", alternative_measurement);
    set("preferenses/meadian_filter", meadian_filter);
    set("preferenses/thread_angle_compensation", thread_angle_compensation);
    set("preferenses/base_filter", base_filter);
    set("preferenses/meadian_filter_value", meadian_filter_value);
    set("preferenses/thread_angle_compensation_value", thread_angle_compensation_value);
    set("preferenses/histogramm_density_value", histogramm_density_value);
    set("preferenses/standartisation_value", standartisation_value);
    set("preferenses/is_ask_before_change_filter", is_ask_before_change_filter);
    set("preferenses/profile_filter_mode", profile_filter_mode);
    set("preferenses/is_accept_filter", is_accept_filter);
    set("preferenses/inscribed_circle_radius_measurement", inscribed_circle_radius_measurement);
    set("preferenses/graph_color", graph_color);
    set("preferenses/selected_graph_color", selected_graph_color);
    set("preferenses/visual_objects_color", visual_objects_color);
    // The list keys go last, still under the lock taken above.
    appendListKeys(k);
    return k;
}

void Settings::appendListKeys(Keys& k) const
{
    const auto set = [&k](const QString& key, const QVariant& value) { k.values.append({key, value}); };
    set("preferenses/enabled_params_count", enabled_params_count);
    set("preferenses/disabled_params_count", disabled_params_count);
    // The counts come from the fields, so load() must have left the keys contiguous from 0.
    for (int i = 0; i < enabled_params_count; ++i)
        set(QStringLiteral("preferenses/enabled_%1").arg(i), enabledParams.value(i));
    for (int i = 0; i < disabled_params_count; ++i)
        set(QStringLiteral("preferenses/disabled_%1").arg(i), disabledParams.value(i));

    set("controllers/count", QString::number(controllers.size()));
    set("controllers/current_controller_name", current_controller_name);
    for (int i = 0; i < controllers.size(); ++i)
        set(QStringLiteral("controllers/c_%1").arg(i), controllers.at(i));

    set("consoles/count", QString::number(consoles.size()));
    set("consoles/current_console", current_console);
    const QVector<double> defaults = defaultConsoleCalibration();
    for (int i = 0; i < consoles.size(); ++i) {
        const QString prefix = QStringLiteral("consoles/p_%1").arg(i);
        set(prefix, consoles.at(i));
        // A console without an entry is written with the defaults of a new console.
        QVector<double> values = consoleCalibrations.value(consoles.at(i), defaults);
        if (values.size() != 5)
            values = defaults;
        for (int k = 0; k < 5; ++k)
            set(prefix + QLatin1String(consoleSuffixes[k]), values[k]);
    }
}

void Settings::write(const Keys& keys)
{
    // One write of the file at a time, the newest values last.
    const std::lock_guard<std::mutex> cache(qsettingsMutex());
    // The check is made under the same mutex as the update below, so the writer thread and save()
    // or flush() cannot both pass it with out-of-order snapshots.
    if (keys.generation <= m_writer->written)
        return; // newer values are on disk already
    QSettings s(m_path, QSettings::IniFormat);
    for (const auto& kv : keys.values)
        s.setValue(kv.first, kv.second);
    s.sync();
    // A success clears the failure, so a later failure is reported again.
    if (s.status() == QSettings::NoError) {
        m_writer->written = keys.generation;
        m_writer->failure.clear();
        return;
    }
    // Not written: the values stay for the next write, and the operator learns it once.
    if (!m_writer->failure.isEmpty())
        return;
    const QString path = QFileInfo(m_path).absoluteFilePath();
    // An empty reason from the folder check gives a general one.
    QString why = WriteFailureText::fileSystemReason(QFileInfo(path).absolutePath());
    if (why.isEmpty())
        why = QStringLiteral("нет прав на запись или файл занят");
    m_writer->failure = QStringLiteral("Настройки не сохранены в файл «%1» (%2): изменения пропадут при "
                                       "следующем запуске.")
                            .arg(QDir::toNativeSeparators(path), why);
    logger.log(LogLevel::ERROR, m_writer->failure.toStdString());
    // The listener runs on the thread that wrote, possibly the writer thread, with qsettingsMutex
    // held. Because std::mutex is not recursive, it must not call saveFailure() or
    // setSaveFailureListener().
    if (m_writer->listener)
        m_writer->listener(m_writer->failure);
}

void Settings::setSaveFailureListener(std::function<void(const QString& message)> listener)
{
    const std::lock_guard<std::mutex> cache(qsettingsMutex());
    // Set under the cache lock because write() reads it under that lock from the writer thread.
    m_writer->listener = std::move(listener);
}

QString Settings::saveFailure() const
{
    const std::lock_guard<std::mutex> cache(qsettingsMutex());
    return m_writer->failure;
}

void Settings::save()
{
    // The settings lock stays held over both taking the snapshot and writing it on this thread.
    const Lock lock(*this);
    write(keys());
}

void Settings::saveSoon()
{
    // The values are read here, under the lock, where they were changed: the writer thread
    // never reads a field.
    Keys now = keys();
    {
        // Only the newest snapshot is kept, and it replaces one that was not yet taken by the
        // thread.
        const std::lock_guard<std::mutex> lock(m_writer->mutex);
        m_writer->pending = true;
        m_writer->keys = std::move(now);
        // Checked under the writer mutex, so two callers cannot both start the thread.
        if (!m_writer->thread.joinable())
            m_writer->thread = std::thread([this] { writeSoon(); });
    }
    // Notified after the mutex is released, so the woken thread does not block on it at once.
    m_writer->wake.notify_one();
}

void Settings::writeSoon()
{
    std::unique_lock<std::mutex> lock(m_writer->mutex);
    for (;;) {
        // Example: calls at 0 ms and 100 ms wake the thread at 0, and the wait below ends at 150
        // ms with the 100 ms snapshot, written once.
        m_writer->wake.wait(lock, [this] { return m_writer->pending || m_writer->stopping; });
        if (m_writer->stopping)
            return; // the destructor writes what is pending
        // Changes that follow quickly are written together.
        m_writer->wake.wait_for(lock, kCoalesce, [this] { return m_writer->stopping; });
        // flush() cleared pending during the wait and has written newer values itself.
        if (!m_writer->pending)
            continue; // flushed meanwhile
        m_writer->pending = false;
        const Keys due = std::move(m_writer->keys);
        m_writer->keys = Keys();
        // Unlocked during the disk write, so saveSoon() does not wait for the disk.
        lock.unlock();
        write(due);
        lock.lock();
    }
}

void Settings::flush()
{
    {
        const std::lock_guard<std::mutex> lock(m_writer->mutex);
        // Clearing pending makes the thread drop a snapshot it has not yet taken. One it is
        // already writing is older than the snapshot below and is skipped, or overwritten by it,
        // through the generation check.
        m_writer->pending = false;
    }
    write(keys());
}

Settings::~Settings()
{
    // Read under the mutex together with stopping, so a snapshot queued before the stop is not
    // lost.
    bool pending = false;
    {
        const std::lock_guard<std::mutex> lock(m_writer->mutex);
        m_writer->stopping = true;
        pending = m_writer->pending;
    }
    m_writer->wake.notify_one();
    // The thread may write its current snapshot before it sees stopping; the snapshot below is
    // newer and is written after it.
    if (m_writer->thread.joinable())
        m_writer->thread.join();
    if (pending)
        write(keys());
}
