// Guards against the shell's dialogs changing settings fields while another thread (the
// instrument's reader task) saves the settings: a save reading a list that is being rewritten
// crashed, so every change must hold the settings lock.
#include "constants.h"
#include "prompts.h"
#include "settings.h"
#include "settingsdialog.h"
#include "ui_settingsdialog.h"
#include "ui_usersdialog.h"
#include "usersdialog.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

// Saves the settings in a loop on its own thread, as the instrument's reader task does when it
// has identified the instrument, until it is destroyed.
class BackgroundSaver
{
public:
    BackgroundSaver()
        : m_thread([this] {
              Settings& settings = Settings::instance();
              while (!m_stop) {
                  settings.save();
                  ++m_saves;
                  // Lets the GUI thread take the lock between two saves: a plain yield is no
                  // hand-over on a loaded machine, and the dialogs then wait for minutes.
                  std::this_thread::sleep_for(std::chrono::microseconds(300));
              }
          })
    {
    }
    ~BackgroundSaver()
    {
        m_stop = true;
        m_thread.join();
    }
    int saves() const { return m_saves; }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_saves{0};
    std::thread m_thread;
};

} // namespace

class TestSettingsWriters : public QObject
{
    Q_OBJECT

    static constexpr int rounds = 40;
    // Long lists make a save read for a while, so the two threads meet often.
    static constexpr int listLength = 200;

    QTemporaryDir m_memoryDir{QStringLiteral("/dev/shm/zn-settings-XXXXXX")};

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // On a disk, syncing the file takes most of a save; in memory the saves follow each
        // other closely and the race shows in almost every run. Without /dev/shm the test
        // stays in its scratch folder.
        if (m_memoryDir.isValid())
            QVERIFY(QDir::setCurrent(m_memoryDir.path()));
    }

    void init()
    {
        prompts().reset();
        Settings& s = Settings::instance();
        s.changeAndSave([](Settings& c) {
            c.device_type = AT_CONTOUR;
            c.controllers = QStringList{"Иванов", "Петров"};
            c.current_controller_name = "Петров";
            c.consoles = QStringList{"A", "B"};
            c.current_console = "A";
            c.consoleCalibrations = {{"A", {1, 2, 3, 4, 5}}, {"B", {6, 7, 8, 9, 10}}};
            for (int i = 2; i < listLength; ++i) {
                c.controllers << QStringLiteral("Контролёр %1").arg(i);
                c.consoles << QStringLiteral("Консоль %1").arg(i);
                c.consoleCalibrations[c.consoles.last()] = defaultConsoleCalibration();
            }
        });
    }

    void acceptWhileAnotherThreadSaves_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("inspectors") << 1;
        QTest::newRow("consoles") << 0;
    }
    void acceptWhileAnotherThreadSaves()
    {
        QFETCH(int, mode);
        QString last;
        {
            BackgroundSaver saver;
            QTRY_VERIFY_WITH_TIMEOUT(saver.saves() > 0, 10000);
            for (int i = 0; i < rounds; ++i) {
                UsersDialog d(mode, {}, nullptr);
                // Each round renames the first entry and adds to the list, so every accept
                // rewrites the list the saving thread reads.
                last = QStringLiteral("Имя %1").arg(i);
                d.form()->listWidget->item(0)->setText(last);
                d.addListItem(QStringLiteral("Ещё %1").arg(i));
                d.accept();
            }
            const int before = saver.saves();
            QTRY_VERIFY_WITH_TIMEOUT(saver.saves() > before, 10000);
        }
        // The file holds the last accepted list whole.
        Settings reread(Settings::instance().filePath());
        const QStringList names = mode == 1 ? reread.controllers : reread.consoles;
        QCOMPARE(names.size(), listLength + rounds);
        QCOMPARE(names.first(), last);
        QCOMPARE(names.last(), QStringLiteral("Ещё %1").arg(rounds - 1));
        if (mode == 0) {
            QCOMPARE(reread.current_console, last);
            QCOMPARE(reread.consoleCalibrations.value(last), (QVector<double>{1, 2, 3, 4, 5}));
        }
    }

    void settingsDialogAcceptWhileAnotherThreadSaves()
    {
        {
            BackgroundSaver saver;
            QTRY_VERIFY_WITH_TIMEOUT(saver.saves() > 0, 10000);
            SettingsDialog d(nullptr, {});
            for (int i = 0; i < rounds; ++i) {
                d.form()->facoryNameLineEdit->setText(QStringLiteral("Завод %1").arg(i));
                d.accept();
            }
            const int before = saver.saves();
            QTRY_VERIFY_WITH_TIMEOUT(saver.saves() > before, 10000);
        }
        Settings reread(Settings::instance().filePath());
        QCOMPARE(reread.factory_name, QStringLiteral("Завод %1").arg(rounds - 1));
        QCOMPARE(reread.controllers.size(), listLength);
    }
};

QTEST_MAIN(TestSettingsWriters)
#include "tst_settingswriters.moc"
