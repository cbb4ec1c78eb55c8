// Guards the automatic cut-off choice's question: its texts, buttons and tick, the answer given,
// the key filter blocked while it is open and left as found, and a parent gone while it is open.
#include "cutoffquestion.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace
{

// Answers the next question box as soon as it is open and records what it saw.
struct QuestionAnswerer {
    // Polling starts before the code under test opens its box. While the modal box runs, this
    // timer keeps firing inside that nested event loop.
    QuestionAnswerer(bool yes, bool tick, QObject* keys) : yes(yes), tick(tick), keys(keys)
    {
        QObject::connect(&timer, &QTimer::timeout, [this] { poll(); });
        timer.start(5);
    }
    void poll()
    {
        // Only a QMessageBox that is the active modal widget counts. Until one opens, each tick
        // returns and polling goes on.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The timer stops before anything else so that a later tick cannot answer the same box
        // twice; `asked` counts the boxes seen.
        timer.stop();
        ++asked;
        title = box->windowTitle();
        text = box->text();
        // Read while the box is open. It is true only if `keys` is set and its signals are blocked
        // at that moment.
        keysBlocked = keys && keys->signalsBlocked();
        defaultIsYes = box->defaultButton() == box->button(QMessageBox::Yes);
        yesText = box->button(QMessageBox::Yes)->text();
        noText = box->button(QMessageBox::No)->text();
        checkText = box->checkBox() ? box->checkBox()->text() : QString();
        // The tick is set before the button click, so the answer carries it.
        if (box->checkBox())
            box->checkBox()->setChecked(tick);
        // When `whileOpen` is set it runs instead of the click, so the box must close some other
        // way.
        if (whileOpen)
            whileOpen();
        else
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    }
    bool yes, tick;
    QObject* keys;
    std::function<void()> whileOpen;
    QTimer timer;
    int asked = 0;
    bool keysBlocked = false, defaultIsYes = false;
    QString title, text, yesText, noText, checkText;
};

} // namespace

class TestCutoffQuestion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void askedWithTheKeysBlocked_data()
    {
        QTest::addColumn<bool>("blockedBefore");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("tick");
        QTest::newRow("profile tab: filter live, yes") << false << true << false;
        QTest::newRow("contour tab: filter blocked, no and always") << true << false << true;
    }
    void askedWithTheKeysBlocked()
    {
        QFETCH(bool, blockedBefore);
        QFETCH(bool, yes);
        QFETCH(bool, tick);
        QWidget window;
        QObject keys;
        // The first row starts with the filter live, the second with it already blocked. The code
        // must restore whichever state it found.
        keys.blockSignals(blockedBefore);
        QuestionAnswerer answer(yes, tick, &keys);
        // 250 appears in the question as "0.250 мм".
        const CutoffChoice::Answer got = askCutoffChangeBox(&window, &keys, 250);
        QCOMPARE(answer.asked, 1);
        QCOMPARE(answer.title, QString("Изменение фильтра"));
        QCOMPARE(answer.text,
                 QString("Согласно текущему стандарту выбранный фильтр не соответствует измерению. "
                         "Сменить фильтр на 0.250 мм?"));
        QVERIFY(answer.defaultIsYes);
        QCOMPARE(answer.yesText, QString("Да"));
        QCOMPARE(answer.noText, QString("Нет"));
        QCOMPARE(answer.checkText, QString("Автоматически менять фильтр"));
        QVERIFY(answer.keysBlocked);
        // The state that was blocked during the question is back to what it was before the call.
        QCOMPARE(keys.signalsBlocked(), blockedBefore); // left as it was found
        QCOMPARE(got.change, yes);
        QCOMPARE(got.always, tick);
    }

    void parentGoneWhileAsking()
    {
        auto* window = new QWidget;
        QObject keys;
        QuestionAnswerer answer(true, true, &keys);
        // The parent is deleted while its box is open. Both answers then come back false, and the
        // keys end up unblocked again.
        answer.whileOpen = [window] { delete window; }; // the window went with its box
        const CutoffChoice::Answer got = askCutoffChangeBox(window, &keys, 800);
        QCOMPARE(answer.asked, 1);
        QVERIFY(!got.change);
        QVERIFY(!got.always);
        QVERIFY(!keys.signalsBlocked());
    }
};

QTEST_MAIN(TestCutoffQuestion)
#include "tst_cutoffquestion.moc"
