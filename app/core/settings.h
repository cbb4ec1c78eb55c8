#pragma once

#include <QMap>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

// The process-wide store of every persistent option, backed by an INI file.
// Fields are public and named after the last part of their key. One rule for every thread:
// - every change holds `mutex`: changeAndSave(), changeUnsaved() or a `Lock`;
// - the fields the instrument's reader task writes (`device_type`, `power_pressing`,
//   `needle_pressing` and the four coefficients `x_axis_compression_ratio`,
//   `y_axis_compression_ratio`, `displacement_coefficient`, `rack_prpendicular`) are read under
//   the lock on every thread, the window's included (a `Lock`, or read());
// - a thread other than the window's (the reader task, a trace source's task) reads every field
//   under the lock.
// Other fields are read without a lock on the window's thread, the only one that changes them.
class QSettings;

class Settings
{
public:
    // Holds `mutex` for its scope. Unlike a plain QMutexLocker it is visible to
    // ThreadSanitizer, which cannot see the locking inside Qt's own library: never take `mutex`
    // any other way.
    class Lock
    {
    public:
        explicit Lock(const Settings& settings);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        QMutexLocker m_locker;
        QRecursiveMutex* m_mutex;
    };

    // The one object over "settings.ini" in the current directory, built on first use.
    static Settings& instance();

    // Loads every key from the INI file at `path` (missing keys take their defaults).
    explicit Settings(const QString& path);
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    ~Settings();

    // Writes every key back to the file, holding `mutex` for the whole write.
    void save();
    // Writes every key back to the file soon, on the store's own writer thread: the caller never
    // waits for the disk. The values are read now, under `mutex`, on the caller's thread;
    // requests that follow within a short while are written once, with the newest values, and a
    // later write (this or save()) never loses to an earlier one. The destructor writes what is
    // still pending.
    void saveSoon();
    // Writes every key back now, so a pending saveSoon() is on disk when it returns.
    void flush();

    // Told once when a write of the file fails (read-only, the disk full, no folder), on the
    // thread that wrote (the writer thread for saveSoon()), with the operator's message naming
    // the file; the log gets the same line. A write that succeeds again ends the failure, so a
    // later one is told anew. The window shows it in its status bar; null: the log alone.
    void setSaveFailureListener(std::function<void(const QString& message)> listener);
    // The message of the last failed write, empty while the file is written.
    QString saveFailure() const;

    // Runs `change(*this)` and then save(), holding `mutex` across both.
    template <typename Change> void changeAndSave(Change&& change)
    {
        const Lock lock(*this);
        change(*this);
        save();
    }

    // Runs `change(*this)` holding `mutex`, then saveSoon(): for a change the window's thread
    // makes while the operator works (a mode switch, a toggle), which must not wait for the disk.
    template <typename Change> void changeAndSaveSoon(Change&& change)
    {
        {
            const Lock lock(*this);
            change(*this);
        }
        saveSoon();
    }

    // Runs `change(*this)` holding `mutex`, for a change that is saved later (or never, as the
    // values a calibration tries before it is saved or discarded).
    template <typename Change> void changeUnsaved(Change&& change)
    {
        const Lock lock(*this);
        change(*this);
    }

    // Returns `read(*this)`, read under the lock.
    template <typename Read> auto read(Read&& read) const
    {
        const Lock lock(*this);
        return read(*this);
    }

    const QString& filePath() const { return m_path; }

    // device
    bool alternative_managment = false;
    int power_pressing = 1;
    int spinbox_filter_length_index = 1;
    int trace_length = 1;
    int measurement_mode = 0;
    int device_type = 2;
    // calibration
    double tool_head_radius_down = 20.0;
    double tool_head_radius_up = 20.0;
    double double_sided_probe_high = 22.0;
    double needle_bias = 0.0;
    double rack_prpendicular = 0.0;
    double reference_ball_radius = 15.875;
    double roughness_reference_value = 1.2;
    double roughness_ratio = 6.2;
    double calibration_Ra_value = 1.0;
    double x_axis_compression_ratio = 1.0;
    double y_axis_compression_ratio = 1.0;
    double displacement_coefficient = 0.0;
    bool upload_device_settings = false;
    // servise
    QString default_trace_file_name;
    QString factory_name;
    bool demo_regime = false;
    int scale_x_resolution = 2;
    int scale_z_resolution = 2;
    int scale_r_resolution = 2;
    bool is_developer_mode = false;
    bool is_disabled_gauss_filter = true;
    bool is_disabled_radius_elimination = true;
    // Salted hashes (see app/ui/secrethash.h) of the service password and the developer
    // code; the codes themselves are kept nowhere. Empty stored values take the defaults.
    QString service_password_hash;
    QString developer_code_hash;
    // movement
    int needle_pressing = 1;
    int current_speed = 0;
    double mm_per_rotation = 1.0;
    // view
    bool angles_in_deg = false;
    int axis_unit = 0;
    // preferenses
    bool alternative_measurement = false;
    bool meadian_filter = false;
    bool thread_angle_compensation = false;
    bool base_filter = false;
    int meadian_filter_value = 3;
    double thread_angle_compensation_value = 0.0;
    int histogramm_density_value = 10;
    int enabled_params_count = 0;
    int disabled_params_count = 41;
    QMap<int, QString> enabledParams;
    QMap<int, QString> disabledParams;
    int standartisation_value = 0;
    bool is_ask_before_change_filter = true;
    int profile_filter_mode = 0;
    bool is_accept_filter = true;
    double inscribed_circle_radius_measurement = 1.0;
    QString graph_color;
    QString selected_graph_color;
    QString visual_objects_color;
    // controllers and consoles
    QStringList controllers;
    QStringList consoles;
    QString current_controller_name;
    QString current_console;
    QMap<QString, QVector<double>> consoleCalibrations;

    // Recursive: its holder may call save(). Taken through `Lock` only.
    mutable QRecursiveMutex mutex;

private:
    // Every key with its value, read under `mutex`, numbered in the order they were read.
    struct Keys {
        quint64 generation = 0;
        QVector<QPair<QString, QVariant>> values;
    };
    Keys keys() const;
    // The parts of load(): movement, view and preferences; the parameter lists; the inspectors
    // and the consoles with their calibrations.
    void loadViewKeys(const QSettings& s);
    void loadParamLists(const QSettings& s);
    void loadPeopleAndConsoles(const QSettings& s);
    // The keys of the lists (parameters, inspectors, consoles), into `keys`; `mutex` held.
    void appendListKeys(Keys& keys) const;
    // Writes `keys` to the file unless keys read later were written already.
    void write(const Keys& keys);
    // The writer thread's loop (saveSoon).
    void writeSoon();
    void load();

    QString m_path;
    mutable quint64 m_generation = 0; // under `mutex`
    struct Writer;
    std::unique_ptr<Writer> m_writer;
};

// The five calibration values of a new console: tool-head radius down and up,
// double-sided probe height, needle bias, roughness ratio.
QVector<double> defaultConsoleCalibration();

// Salted hashes of the factory service password and developer code (the defaults of
// `service_password_hash` and `developer_code_hash`).
QString defaultServicePasswordHash();
QString defaultDeveloperCodeHash();
