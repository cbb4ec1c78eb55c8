// Guards against a progress dialog that stays up blocking the application, and a console-bar mark drawn off
// the middle.
#include "markedprogressbar.h"
#include "progressbar.h"

#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QtTest>

// Renders a vertical marked bar and a progress dialog to check where the mark lands and how long
// the dialog stays up.
class TestProgressWidgets : public QObject
{
    Q_OBJECT
private slots:
    void markSitsAtHalfHeight_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("row");
        // Both heights expect row 50, which is the integer half of each: 101 / 2 and 100 / 2 both
        // give 50.
        QTest::newRow("101") << 101 << 50;
        QTest::newRow("100") << 100 << 50;
    }
    void markSitsAtHalfHeight()
    {
        QFETCH(int, height);
        QFETCH(int, row);
        MarkedProgressBar bar;
        bar.setOrientation(Qt::Vertical);
        // With the text hidden and the value at 0, no label or filled chunk is drawn, so a red
        // pixel in the sampled column can only come from the mark.
        bar.setTextVisible(false);
        bar.setRange(0, 100);
        bar.setValue(0);
        bar.resize(30, height);
        QImage img(bar.size(), QImage::Format_ARGB32);
        // The image is filled white first because render paints over it, and the colour test then
        // has a known background.
        img.fill(Qt::white);
        bar.render(&img);
        auto redAt = [&img](int y) {
            // Column 15 is the middle of the 30-pixel-wide bar.
            const QColor c = img.pixelColor(15, y);
            return c.red() > 200 && c.green() < 80 && c.blue() < 80;
        };
        QVERIFY(redAt(row));
        // Rows three pixels above and below must not be red, so a mark that is thick or off by a
        // few rows fails.
        QVERIFY(!redAt(row - 3));
        QVERIFY(!redAt(row + 3));
    }

    void updateBelowMaximumKeepsDialogOpen()
    {
        ProgressBar dialog;
        dialog.show();
        dialog.showStatus(40, 109, "Идёт калибровка", "Поиск минимума показания датчика");
        QCOMPARE(dialog.processNameLabel->text(), QString("Идёт калибровка"));
        QCOMPARE(dialog.statusNameLabel->text(), QString("Поиск минимума показания датчика"));
        QCOMPARE(dialog.progressBar->maximum(), 109);
        QCOMPARE(dialog.progressBar->value(), 40);
        // This wait is longer than the 450 ms the closing test demands, so an update below the
        // maximum that closed the dialog would show here.
        QTest::qWait(700);
        QVERIFY(dialog.isVisible());
    }

    void reachingMaximumClosesExec_data()
    {
        QTest::addColumn<int>("maxValue");
        QTest::newRow("109") << 109;
        // A value of 0 with a maximum of 0 must count as reaching the maximum.
        QTest::newRow("0 of 0") << 0;
    }
    void reachingMaximumClosesExec()
    {
        QFETCH(int, maxValue);
        ProgressBar dialog;
        QElapsedTimer clock;
        // The update is queued because exec blocks this call until the dialog closes. The clock
        // starts only when the maximum is reached.
        QTimer::singleShot(50, &dialog, [&] {
            clock.start();
            dialog.showStatus(maxValue, maxValue, "Идёт поиск максимума на поверхности", "");
        });
        // A watchdog turns a dialog that never closes into a failure instead of a hang.
        QTimer::singleShot(zn::test::waitLimit(5000), &dialog, [&] { dialog.done(42); });
        const int result = dialog.exec();
        // 42 is only returned by the watchdog, so any other result means the dialog closed itself.
        QVERIFY(result != 42);
        // At least 450 ms pass between reaching the maximum and exec returning, so the dialog
        // stays up briefly instead of closing at once.
        QVERIFY(clock.elapsed() >= 450);
        QCOMPARE(dialog.progressBar->value(), maxValue);
    }
};

QTEST_MAIN(TestProgressWidgets)
#include "tst_progresswidgets.moc"
