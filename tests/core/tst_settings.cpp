// Guards against lost or mangled settings: keys missing after a save, wrong defaults,
// damaged values that crash or leak out of range, and saves that interleave.
#include "constants.h"
#include "immutablefolder.h"
#include "logger.h"
#include "settings.h"
#include "threadhandoff.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
// Writes the given bytes as the whole file, so a test can plant damaged or hand-made INI text
// before a Settings reads it; a failed QVERIFY returns only from this helper.
void writeIni(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// All 41 parameter names in key order, which is what the disabled list holds in a store with no
// file.
QStringList allNames()
{
    return profileParamNames.values();
}

// Every scalar key with its default as written by a save of an empty store.
const QList<QPair<QString, QString>> scalarDefaults = {
    {"device/alternative_managment", "false"},
    {"device/power_pressing", "1"},
    {"device/spinbox_filter_length_index", "1"},
    {"device/trace_length", "1"},
    {"device/measurement_mode", "0"},
    {"device/device_type", "2"},
    {"calibration/tool_head_radius_down", "20"},
    {"calibration/tool_head_radius_up", "20"},
    {"calibration/double_sided_probe_high", "22"},
    {"calibration/needle_bias", "0"},
    {"calibration/rack_prpendicular", "0"},
    {"calibration/reference_ball_radius", "15.875"},
    {"calibration/roughness_reference_value", "1.2"},
    {"calibration/roughness_ratio", "6.2"},
    {"calibration/calibration_Ra_value", "1"},
    {"calibration/x_axis_compression_ratio", "1"},
    {"calibration/y_axis_compression_ratio", "1"},
    {"calibration/displacement_coefficient", "0"},
    {"calibration/upload_device_settings", "false"},
    {"servise/default_trace_file_name", "Деталь"},
    {"servise/factory_name", "Завод"},
    {"servise/demo_regime", "false"},
    {"servise/scale_x_resolution", "2"},
    {"servise/scale_z_resolution", "2"},
    {"servise/scale_r_resolution", "2"},
    {"servise/is_developer_mode", "false"},
    {"servise/is_disabled_gauss_filter", "true"},
    {"servise/is_disabled_radius_elimination", "true"},
    {"movement/needle_pressing", "1"},
    {"movement/current_speed", "0"},
    {"movement/mm_per_rotation", "1"},
    {"view/angles_in_deg", "false"},
    {"view/axis_unit", "0"},
    {"preferenses/alternative_measurement", "false"},
    {"preferenses/meadian_filter", "false"},
    {"preferenses/thread_angle_compensation", "false"},
    {"preferenses/base_filter", "false"},
    {"preferenses/meadian_filter_value", "3"},
    {"preferenses/thread_angle_compensation_value", "0"},
    {"preferenses/histogramm_density_value", "10"},
    {"preferenses/enabled_params_count", "0"},
    {"preferenses/disabled_params_count", "41"},
    {"preferenses/standartisation_value", "0"},
    {"preferenses/is_ask_before_change_filter", "true"},
    {"preferenses/profile_filter_mode", "0"},
    {"preferenses/is_accept_filter", "true"},
    {"preferenses/inscribed_circle_radius_measurement", "1"},
    {"preferenses/graph_color", "#0048ba"},
    {"preferenses/selected_graph_color", "#ff0000"},
    {"preferenses/visual_objects_color", "#9b870c"},
    {"controllers/count", "0"},
    {"controllers/current_controller_name", "No name"},
    {"consoles/count", "0"},
    {"consoles/current_console", "No console"},
};
} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void defaultsWithoutFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        Settings s(path);
        // Construction only reads; nothing is written until the first save, so defaults alone
        // never create the file.
        QVERIFY(!QFile::exists(path)); // nothing written before the first save
        QCOMPARE(s.device_type, 2);
        QCOMPARE(s.needle_pressing, 1);
        QCOMPARE(s.reference_ball_radius, 15.875);
        QCOMPARE(s.default_trace_file_name, QString("Деталь"));
        QCOMPARE(s.meadian_filter_value, 3);
        QVERIFY(s.is_disabled_gauss_filter);
        QVERIFY(s.enabledParams.isEmpty());
        QCOMPARE(s.disabledParams.size(), 41);
        // With no file every parameter starts disabled, in table order, and the stored count
        // agrees.
        QCOMPARE(s.disabledParams.values(), allNames());
        QCOMPARE(s.disabled_params_count, 41);
        QCOMPARE(s.current_console, QString("No console"));
        // These are the same numbers as the defaults of tool_head_radius_down,
        // tool_head_radius_up, double_sided_probe_high, needle_bias and roughness_ratio.
        QCOMPARE(defaultConsoleCalibration(), (QVector<double>{20.0, 20.0, 22.0, 0.0, 6.2}));
    }

    void saveWritesEveryKeyWithDefaults()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        Settings s(path);
        s.save();
        QSettings ini(path, QSettings::IniFormat);
        for (const auto& kv : scalarDefaults) {
            QVERIFY2(ini.contains(kv.first), qPrintable(kv.first));
            // Each key's text is compared, so a changed default or a renamed key fails with the
            // key named in the message.
            QCOMPARE(ini.value(kv.first).toString(), kv.second);
        }
        // Disabled names are written one key each, disabled_0 to disabled_40, in table order.
        for (int i = 0; i < 41; ++i)
            QCOMPARE(ini.value(QString("preferenses/disabled_%1").arg(i)).toString(),
                     profileParamNames.value(i));
    }

    void roundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        {
            Settings s(path);
            s.alternative_managment = true;
            s.spinbox_filter_length_index = 4;
            // Fourteen significant digits check that doubles are written without losing precision.
            s.tool_head_radius_down = 12.345678901234;
            // Cyrillic and the numero sign check that non-ASCII text survives the save.
            s.default_trace_file_name = "Вал №3";
            s.axis_unit = 2;
            s.histogramm_density_value = 25;
            s.enabledParams = {{0, "Rz"}, {1, "Ra"}};
            s.enabled_params_count = 2;
            // Ra and Rz are taken out of the disabled list and the rest renumbered from key 0, so
            // the two lists together still hold each name once.
            QStringList hidden = s.disabledParams.values();
            hidden.removeAll("Ra");
            hidden.removeAll("Rz");
            s.disabledParams.clear();
            for (int i = 0; i < hidden.size(); ++i)
                s.disabledParams.insert(i, hidden.at(i));
            s.disabled_params_count = s.disabledParams.size();
            s.controllers = QStringList{"Иванов", "Петров"};
            s.consoles = QStringList{"K1", "K2"};
            // K1 gets values unlike the defaults, so reading it back shows they were stored per
            // console rather than rebuilt.
            s.consoleCalibrations["K1"] = {1, 2, 3, 4, 5};
            s.consoleCalibrations["K2"] = defaultConsoleCalibration();
            s.current_console = "K1";
            s.save();
        }
        Settings r(path);
        QVERIFY(r.alternative_managment);
        QCOMPARE(r.spinbox_filter_length_index, 4);
        QCOMPARE(r.tool_head_radius_down, 12.345678901234);
        QCOMPARE(r.default_trace_file_name, QString("Вал №3"));
        QCOMPARE(r.axis_unit, 2);
        QCOMPARE(r.histogramm_density_value, 25);
        QCOMPARE(r.enabledParams.value(0), QString("Rz"));
        QCOMPARE(r.enabledParams.value(1), QString("Ra"));
        QCOMPARE(r.controllers, (QStringList{"Иванов", "Петров"}));
        QCOMPARE(r.consoles, (QStringList{"K1", "K2"}));
        QCOMPARE(r.consoleCalibrations.value("K1"), (QVector<double>{1, 2, 3, 4, 5}));
        QCOMPARE(r.current_console, QString("K1"));
        // Together the lists still hold every name.
        QSet<QString> all;
        for (const QString& n : r.enabledParams)
            all.insert(n);
        for (const QString& n : r.disabledParams)
            all.insert(n);
        // The union of both lists after reading must still hold all 41 distinct names.
        QCOMPARE(all.size(), 41);
    }

    void parameterListCompletion()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        // The counts disagree with the keys: three enabled are claimed but only one is present,
        // and Ra is listed as both enabled and disabled.
        writeIni(path, "[preferenses]\n"
                       "enabled_params_count=3\n"
                       "enabled_0=Ra\n"
                       "disabled_params_count=2\n"
                       "disabled_0=Rz\n"
                       "disabled_1=Ra\n");
        Settings s(path);
        QCOMPARE(s.enabled_params_count, 3);
        QCOMPARE(s.enabledParams.value(0), QString("Ra"));
        // Missing enabled keys read as empty names; the count stays 3 rather than shrinking to the
        // keys found.
        QCOMPARE(s.enabledParams.value(1), QString());
        QCOMPARE(s.enabledParams.value(2), QString());
        // Ra is in both and stays in both; the 39 others follow key 1.
        QCOMPARE(s.disabledParams.value(0), QString("Rz"));
        QCOMPARE(s.disabledParams.value(1), QString("Ra"));
        // Names in neither list are added after the highest disabled key, Rmax first.
        QCOMPARE(s.disabledParams.value(2), QString("Rmax"));
        QCOMPARE(s.disabledParams.size(), 41);
        // The count is raised to the completed size, not left at the 2 read from the file.
        QCOMPARE(s.disabled_params_count, 41);
    }

    void duplicateConsolesAndShrunkenLists()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        // Two consoles share the name A, and the controllers' count of 1 leaves a stale c_1 entry
        // behind it.
        writeIni(path, "[consoles]\ncount=2\np_0=A\np_0\\needle_bias=1.5\np_1=A\np_1\\needle_bias=2.5\n"
                       "[controllers]\ncount=1\nc_0=X\nc_1=stale\n");
        Settings s(path);
        QCOMPARE(s.consoles, (QStringList{"A", "A"}));
        QCOMPARE(s.consoleCalibrations.size(), 1);
        // One calibration entry remains for A, holding the later console's needle_bias at index 3.
        QCOMPARE(s.consoleCalibrations.value("A").at(3), 2.5);
        // Only as many controllers as the count says are read; c_1 is ignored.
        QCOMPARE(s.controllers, QStringList{"X"});
    }

    void damagedValues_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("expected");
        // Out-of-range cutoff indices are clamped to 0 … 4, while text that is not a number gives
        // the default 1.
        QTest::newRow("cutoff index too big") << QByteArray("[device]\nspinbox_filter_length_index=99\n")
                                              << "spinbox_filter_length_index" << 4.0;
        QTest::newRow("cutoff index negative") << QByteArray("[device]\nspinbox_filter_length_index=-3\n")
                                               << "spinbox_filter_length_index" << 0.0;
        QTest::newRow("cutoff index garbage") << QByteArray("[device]\nspinbox_filter_length_index=abc\n")
                                              << "spinbox_filter_length_index" << 1.0;
        // A median of 0 is raised to 1, and "5.0" is accepted as 5 for this integer field.
        QTest::newRow("median zero") << QByteArray("[preferenses]\nmeadian_filter_value=0\n")
                                     << "meadian_filter_value" << 1.0;
        QTest::newRow("median real") << QByteArray("[preferenses]\nmeadian_filter_value=5.0\n")
                                     << "meadian_filter_value" << 5.0;
        // Text that is not a number, or NaN, falls back to the default radius 20.
        QTest::newRow("radius garbage")
            << QByteArray("[calibration]\ntool_head_radius_down=x1\n") << "tool_head_radius_down" << 20.0;
        QTest::newRow("radius nan") << QByteArray("[calibration]\ntool_head_radius_down=nan\n")
                                    << "tool_head_radius_down" << 20.0;
        // The stored unit is clamped to 2, whereas DisplayUnit::fromSetting reads any value
        // outside 0 … 2 as millimetres.
        QTest::newRow("unit out of range") << QByteArray("[view]\naxis_unit=7\n") << "axis_unit" << 2.0;
        // A count of two billion is capped at 4096.
        QTest::newRow("huge param count") << QByteArray("[preferenses]\nenabled_params_count=2000000000\n")
                                          << "enabled_params_count" << 4096.0;
        QTest::newRow("density zero")
            << QByteArray("[preferenses]\nhistogramm_density_value=0\n") << "histogramm_density_value" << 1.0;
    }
    void damagedValues()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, field);
        QFETCH(double, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        writeIni(path, ini);
        Settings s(path);
        // Every field is widened to double so one table column serves int and double fields alike;
        // the int values involved convert exactly.
        const QMap<QString, double> fields = {
            {"spinbox_filter_length_index", s.spinbox_filter_length_index},
            {"meadian_filter_value", s.meadian_filter_value},
            {"tool_head_radius_down", s.tool_head_radius_down},
            {"axis_unit", s.axis_unit},
            {"enabled_params_count", s.enabled_params_count},
            {"histogramm_density_value", s.histogramm_density_value},
        };
        QCOMPARE(fields.value(field), expected);
    }

    // Booleans read as Qt reads them: true unless empty, "0" or "false" in any case.
    void booleans_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("one") << QByteArray("1") << true;
        QTest::newRow("yes") << QByteArray("yes") << true;
        QTest::newRow("two") << QByteArray("2") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        QTest::newRow("FALSE") << QByteArray("FALSE") << false;
        QTest::newRow("zero") << QByteArray("0") << false;
        QTest::newRow("empty") << QByteArray("") << false;
    }
    void booleans()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        // The same text goes into two booleans in different sections, so both must read it the
        // same way.
        writeIni(path, "[device]\nalternative_managment=" + value +
                           "\n[servise]\nis_disabled_gauss_filter=" + value + "\n");
        Settings s(path);
        QCOMPARE(s.alternative_managment, expected);
        QCOMPARE(s.is_disabled_gauss_filter, expected);
    }

    void garbageFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        QByteArray junk;
        for (int i = 0; i < 4096; ++i)
            junk.append(char((i * 7919) & 0xff));
        writeIni(path, junk);
        Settings s(path);
        // Whatever the junk, the two lists together still reach 41 names, and saving afterwards
        // must succeed without crashing.
        QCOMPARE(s.disabledParams.size() + s.enabledParams.size() >= 41, true);
        s.save();
    }

    void concurrentSavesLeaveWellFormedFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        Settings s(path);
        s.controllers = QStringList{"a", "b", "c"};
        // A save started while another thread holds the lock to change fields waits for it and
        // writes the values as they are after the change.
        std::atomic<bool> saved{false};
        bool savedWhileLocked = false;
        QFuture<void> save;
        {
            // This thread holds the store's lock while it changes fields; the save started on the
            // pool must wait until the lock is released.
            const Settings::Lock lock(s);
            s.power_pressing = 2;
            save = ThreadHandOff::run(QThreadPool::globalInstance(), [&] {
                s.save();
                saved = true;
            });
            // 300 ms gives the pool thread time to reach save(); had it not waited for the lock,
            // saved would already be true here.
            QThread::msleep(300);
            savedWhileLocked = saved;
            s.power_pressing = 5;
        }
        save.waitForFinished();
        QVERIFY(!savedWhileLocked);
        // The file must hold 5, the value as the lock was released, not the 2 set when the save
        // was started.
        QCOMPARE(Settings(path).power_pressing, 5);

        // Many saves at once, none of them holding the lock itself.
        std::vector<std::thread> savers;
        // Eight threads each save eight times at once; afterwards the file must parse without
        // error and hold every key, so no two writes interleaved.
        for (int t = 0; t < 8; ++t)
            savers.emplace_back([&s] {
                for (int i = 0; i < 8; ++i)
                    s.save();
            });
        for (std::thread& t : savers)
            t.join();
        Settings r(path);
        QCOMPARE(r.controllers, (QStringList{"a", "b", "c"}));
        QCOMPARE(r.disabledParams.size(), 41);
        QSettings ini(path, QSettings::IniFormat);
        QCOMPARE(ini.status(), QSettings::NoError);
        for (const auto& kv : scalarDefaults)
            QVERIFY2(ini.contains(kv.first), qPrintable(kv.first));
    }

    // Changes saved soon reach the file off the caller's thread, the last values winning; one
    // still pending when the store goes, or flushed, is on disk at once.
    void saveSoonWritesTheLastValues()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("settings.ini");
        {
            Settings s(path);
            // Twenty quick changes; only the last value, 20, must reach the file, allowed up to 20
            // seconds.
            for (int i = 1; i <= 20; ++i)
                s.changeAndSaveSoon([i](Settings& c) { c.histogramm_density_value = i; });
            QTRY_COMPARE_WITH_TIMEOUT(Settings(path).histogramm_density_value, 20, 20000);
            // This change is still pending when s goes out of scope, and the check after the block
            // needs it on disk.
            s.changeAndSaveSoon([](Settings& c) { c.meadian_filter_value = 9; });
        }
        QCOMPARE(Settings(path).meadian_filter_value, 9);
        Settings s(path);
        s.changeAndSaveSoon([](Settings& c) { c.profile_filter_mode = 2; });
        // flush() writes the pending change at once, so the file is read without waiting.
        s.flush();
        QCOMPARE(Settings(path).profile_filter_mode, 2);
        // A save made after a change saved soon is never undone by the later soon write.
        s.changeAndSaveSoon([](Settings& c) { c.profile_filter_mode = 1; });
        // The soon change to 1 is queued first, then saved over by an immediate save of 0; 400 ms
        // later the file must still hold 0.
        s.changeAndSave([](Settings& c) { c.profile_filter_mode = 0; });
        QTest::qWait(400);
        QCOMPARE(Settings(path).profile_filter_mode, 0);
    }

    // A save the file refuses (its folder immutable: not even root writes there) is told once,
    // naming the file, through the listener and the log, whether saved now or soon on the
    // writer thread; a save that succeeds ends it, and the next failure is told again.
    void failedSaveIsToldOnce()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("ro");
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/settings.ini";
        Settings s(path);
        // Saved once while writable, so the file exists before the folder is made immutable.
        s.save();
        std::mutex toldLock;
        QStringList told;
        // The listener can be called from the writer thread, so appends to told and reads of its
        // size share a mutex.
        s.setSaveFailureListener([&](const QString& message) {
            const std::lock_guard<std::mutex> lock(toldLock);
            told << message;
        });
        const auto toldCount = [&] {
            const std::lock_guard<std::mutex> lock(toldLock);
            return told.size();
        };
        // Writable again whatever the verdict, so the temporary folder goes.
        struct Release {
            QString folder;
            ~Release() { setImmutable(folder, false); }
        } release{folder};
        if (!setImmutable(folder, true))
            QSKIP("the file system does not let this test make a folder immutable");
        // Three failed saves, now, soon through flush, and now again, must yield one message.
        s.changeAndSave([](Settings& c) { c.meadian_filter_value = 7; });
        s.changeAndSaveSoon([](Settings& c) { c.meadian_filter_value = 9; });
        s.flush();
        s.changeAndSave([](Settings& c) { c.profile_filter_mode = 2; });
        QCOMPARE(toldCount(), 1);
        // The message must name the file by its absolute path with native separators.
        QVERIFY2(told.first().contains(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())),
                 qPrintable(told.first()));
        QVERIFY(told.first().startsWith(QStringLiteral("Настройки не сохранены")));
        QCOMPARE(s.saveFailure(), told.first());
        QFile log(QString::fromStdString(logger.fileName()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        // The global logger's file must hold the message exactly once.
        QCOMPARE(QString::fromUtf8(log.readAll()).count(told.first()), 1);
        QVERIFY(setImmutable(folder, false));
        // A successful save clears the failure; the 9 set by the soon change while saves failed
        // was kept in memory and is written now.
        s.save();
        QVERIFY(s.saveFailure().isEmpty());
        QCOMPARE(Settings(path).meadian_filter_value, 9);
        QVERIFY(setImmutable(folder, true));
        s.changeAndSaveSoon([](Settings& c) { c.meadian_filter_value = 3; });
        // After that success the next failure is told again; it comes from the writer thread, so
        // the count is polled.
        QTRY_COMPARE(toldCount(), 2);
        // s is declared before told and toldLock, so it outlives them; the listener capturing them
        // is cleared before they go.
        s.setSaveFailureListener(nullptr);
        QVERIFY(setImmutable(folder, false));
    }

    void instanceIsOneObject()
    {
        std::atomic<Settings*> a{nullptr};
        std::atomic<Settings*> b{nullptr};
        // Two pool threads ask for the instance at once; both must get the same address.
        auto fa = ThreadHandOff::run(QThreadPool::globalInstance(), [&] { a = &Settings::instance(); });
        auto fb = ThreadHandOff::run(QThreadPool::globalInstance(), [&] { b = &Settings::instance(); });
        fa.waitForFinished();
        fb.waitForFinished();
        QVERIFY(a.load() && a.load() == b.load());
        // The shared instance reads and writes the relative path settings.ini.
        QCOMPARE(a.load()->filePath(), QString("settings.ini"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
