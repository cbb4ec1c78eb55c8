// Guards the report file names built from operator texts: nothing that leaves the reports
// folder or that the file system refuses, and the name asked about is the name written.
#include "reportfilename.h"

#include <QtTest>

namespace
{

const QDateTime when(QDate(2024, 3, 5), QTime(14, 7, 9));

} // namespace

class TestReportFileName : public QObject
{
    Q_OBJECT

private slots:
    void sanitizedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Деталь"
                               << "Деталь";
        QTest::newRow("separators") << "a/b\\c"
                                    << "a_b_c";
        QTest::newRow("parent dirs") << "../../etc/passwd"
                                     << "____etc_passwd";
        QTest::newRow("only dots") << ".."
                                   << "_";
        QTest::newRow("dots and blanks") << " . "
                                         << "Отчёт";
        QTest::newRow("control chars") << QString("a\nb\tc") + QChar(0) << "a_b_c_";
        QTest::newRow("refused chars") << "a:b*c?d\"e<f>g|h"
                                       << "a_b_c_d_e_f_g_h";
        QTest::newRow("hidden file") << ".hidden"
                                     << "hidden";
        QTest::newRow("trailing dot and blanks") << "  вал. "
                                                 << "вал";
        QTest::newRow("empty") << ""
                               << "Отчёт";
        QTest::newRow("inner dot") << "вал.v2"
                                   << "вал.v2";
    }
    void sanitizedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QCOMPARE(sanitizeFileName(name), expected);
    }

    void proposedAndOutputNames()
    {
        QCOMPARE(proposedReportName("../Вал", when), QString("__Вал_2024_03_05_14_07_09"));
        // The name asked about is the name written: ".html" is not doubled.
        QCOMPARE(reportOutputPath("/tmp/r"), QString("/tmp/r.html"));
        QCOMPARE(reportOutputPath("/tmp/r.html"), QString("/tmp/r.html"));
        QCOMPARE(reportOutputPath("/tmp/R.HTML"), QString("/tmp/R.HTML"));
        QCOMPARE(reportOutputPath("/tmp/r.htm"), QString("/tmp/r.htm.html"));
    }
};

QTEST_GUILESS_MAIN(TestReportFileName)
#include "tst_reportfilename.moc"
