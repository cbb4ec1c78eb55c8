// Guards the file dialog's state writes: Qt's dialog stores its folder and history in its own
// settings file (QtProject.conf) when it is destroyed, a write that waits for the disk on the
// window's thread each time a file was asked for. The kept dialog writes it once, at the quit,
// and still opens where it was left.
#include "prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <functional>

class TstFileDialogs : public QObject
{
    Q_OBJECT
private slots:
    void noWriteUntilTheQuit();
};

namespace
{

QString confPath()
{
    return QDir(qEnvironmentVariable("XDG_CONFIG_HOME", QDir::home().filePath(".config")))
        .filePath("QtProject.conf");
}

// Answers the next modal file dialog with `answer` once it shows; the folder it showed is kept.
void answerDialog(std::function<void(QFileDialog*)> answer, QString* shownFolder)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, answer, shownFolder] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        if (shownFolder)
            *shownFolder = dialog->directory().absolutePath();
        answer(dialog);
    });
    poll->start();
}

} // namespace

void TstFileDialogs::noWriteUntilTheQuit()
{
    QVERIFY(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")); // the scratch runner's, never the home's
    QFile::remove(confPath());
    QWidget parent;
    parent.show();
    prompts().reset();
    QDir here = QDir::current();
    QVERIFY(here.mkpath("traces"));
    const QString file = here.filePath("traces/a.txt");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1\t2\n");
    }
    // Cancelled: nothing chosen, nothing written.
    answerDialog([](QFileDialog* d) { d->reject(); }, nullptr);
    QCOMPARE(prompts().openFileName(&parent, "Открыть трассу", "*.txt"), QString());
    QVERIFY(!QFile::exists(confPath()));
    // A file chosen in another folder: still nothing written.
    answerDialog(
        [file](QFileDialog* d) {
            // As the operator does: the path typed into the name field, Return.
            auto* name = d->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            name->setText(file);
            QTest::keyClick(name, Qt::Key_Return);
        },
        nullptr);
    QCOMPARE(prompts().openFileName(&parent, "Открыть трассу", "*.txt"), file);
    QVERIFY(!QFile::exists(confPath()));
    // Asked again, it opens in that folder.
    QString folder;
    answerDialog([](QFileDialog* d) { d->reject(); }, &folder);
    QCOMPARE(prompts().openFileName(&parent, "Открыть трассу", "*.txt"), QString());
    QCOMPARE(folder, QFileInfo(file).absolutePath());
    QVERIFY(!QFile::exists(confPath()));
    // The quit stores the dialog's state once.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    qApp->exec();
    QVERIFY(QFile::exists(confPath()));
}

QTEST_MAIN(TstFileDialogs)
#include "tst_filedialogs.moc"
