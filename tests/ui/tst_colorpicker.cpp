// Guards against a colour swatch that opens on the wrong button, changes or signals on a
// cancelled dialog, or paints outside its outline.
#include "colorpickerwidget.h"
#include "prompts.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

// Drives the colour swatch through a faked colour dialog: each data row installs a
// `prompts().color` stub that counts calls, records the starting colour and title it receives, and
// returns a scripted answer. A synthetic mouse press then shows whether the stub was asked, what
// the widget holds and what `colorChanged` carried.
class TestColorPicker : public QObject
{
    Q_OBJECT

    static void press(QWidget* w, Qt::MouseButton b)
    {
        // The press lands at (10, 10), inside the 100x30 swatch, with the pressed button also set
        // as the only held one.
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(10, 10), b, b, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }

private slots:
    // Runs after every test function and data row, so no stub capturing a finished test's locals
    // is called later.
    void cleanup() { prompts().reset(); }

    void startsRedAndFixedSize()
    {
        QWidget parent;
        ColorPickerWidget w(&parent);
        QCOMPARE(w.color, QColor(Qt::red));
        QCOMPARE(w.minimumSize(), QSize(100, 30));
        QCOMPARE(w.maximumSize(), QSize(100, 30));
    }

    void clicksAndDialogAnswers_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QColor>("answer");
        QTest::addColumn<int>("dialogs");
        QTest::addColumn<QColor>("shown");
        QTest::addColumn<int>("emitted");
        QTest::newRow("left, chosen")
            << int(Qt::LeftButton) << QColor("#00ff00") << 1 << QColor("#00ff00") << 1;
        // Choosing red, which the swatch already holds, still emits once: any valid answer
        // signals, not only a change.
        QTest::newRow("left, same colour again")
            << int(Qt::LeftButton) << QColor(Qt::red) << 1 << QColor(Qt::red) << 1;
        // An invalid QColor is the cancelled dialog: red stays and nothing is emitted.
        QTest::newRow("left, cancelled") << int(Qt::LeftButton) << QColor() << 1 << QColor(Qt::red) << 0;
        QTest::newRow("right") << int(Qt::RightButton) << QColor("#00ff00") << 0 << QColor(Qt::red) << 0;
        QTest::newRow("middle") << int(Qt::MiddleButton) << QColor("#00ff00") << 0 << QColor(Qt::red) << 0;
    }
    void clicksAndDialogAnswers()
    {
        QFETCH(int, button);
        QFETCH(QColor, answer);
        QFETCH(int, dialogs);
        QFETCH(QColor, shown);
        QFETCH(int, emitted);
        int asked = 0;
        QColor initial;
        QString title;
        prompts().color = [&](const QColor& c, QWidget*, const QString& t) {
            ++asked;
            initial = c;
            title = t;
            return answer;
        };
        ColorPickerWidget w;
        QSignalSpy spy(&w, &ColorPickerWidget::colorChanged);
        press(&w, Qt::MouseButton(button));
        QCOMPARE(asked, dialogs);
        if (asked) {
            QCOMPARE(initial, QColor(Qt::red));
            QCOMPARE(title, QString("Выбор цвета"));
        }
        QCOMPARE(w.color, shown);
        QCOMPARE(spy.count(), emitted);
        if (emitted)
            QCOMPARE(spy.at(0).at(0).value<QColor>(), answer);
    }

    void paintsAssignedColourInsideOutline()
    {
        QWidget parent;
        ColorPickerWidget w(&parent);
        QSignalSpy spy(&w, &ColorPickerWidget::colorChanged);
        // Assigning the field directly emits nothing; only a dialog answer signals.
        w.color = QColor("#123456");
        QCOMPARE(spy.count(), 0);
        const QImage img = w.grab().toImage();
        QCOMPARE(img.size(), QSize(100, 30));
        // The centre (50, 15) shows the fill, while the corners and the right edge at (99, 15)
        // show the black outline.
        QCOMPARE(QColor(img.pixel(50, 15)), QColor("#123456"));
        QCOMPARE(QColor(img.pixel(0, 0)), QColor(Qt::black));
        QCOMPARE(QColor(img.pixel(99, 29)), QColor(Qt::black));
        QCOMPARE(QColor(img.pixel(99, 15)), QColor(Qt::black));
    }
};

// QTEST_MAIN gives a full application, which the widget grab needs.
QTEST_MAIN(TestColorPicker)
#include "tst_colorpicker.moc"
