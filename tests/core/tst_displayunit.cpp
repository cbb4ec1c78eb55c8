// Guards against a length shown in the wrong unit: a factor, suffix or holder code that differs
// from one unit to the next, an unknown setting read differently from the store's default, and
// conversions between units that are not the exact powers of 1000.
#include "displayunit.h"

#include <QtTest>

class TstDisplayUnit : public QObject
{
    Q_OBJECT

private slots:
    void unitsOfTheSetting_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("holderCode");
        QTest::addColumn<double>("perMicrometre");
        QTest::addColumn<double>("micrometresPer");
        QTest::addColumn<double>("perMillimetre");
        QTest::addColumn<double>("millimetresPer");
        QTest::newRow("mm") << 0 << 0 << "мм"
                            << "mm" << 0.001 << 1000.0 << 1.0 << 1.0;
        QTest::newRow("µm") << 1 << 1 << "мкм"
                            << "mkm" << 1.0 << 1.0 << 1000.0 << 0.001;
        QTest::newRow("nm") << 2 << 2 << "нм"
                            << "nm" << 1000.0 << 0.001 << 1000000.0 << 0.000001;
        // Outside 0 … 2 the setting's default, millimetres.
        QTest::newRow("3 is mm") << 3 << 0 << "мм"
                                 << "mm" << 0.001 << 1000.0 << 1.0 << 1.0;
        QTest::newRow("-1 is mm") << -1 << 0 << "мм"
                                  << "mm" << 0.001 << 1000.0 << 1.0 << 1.0;
        QTest::newRow("7 is mm") << 7 << 0 << "мм"
                                 << "mm" << 0.001 << 1000.0 << 1.0 << 1.0;
    }
    void unitsOfTheSetting()
    {
        QFETCH(int, setting);
        QFETCH(int, code);
        QFETCH(QString, suffix);
        QFETCH(QString, holderCode);
        QFETCH(double, perMicrometre);
        QFETCH(double, micrometresPer);
        QFETCH(double, perMillimetre);
        QFETCH(double, millimetresPer);
        const DisplayUnit u = DisplayUnit::fromSetting(setting);
        QCOMPARE(int(u.code()), code);
        QCOMPARE(u.setting(), code);
        QCOMPARE(u.suffix(), suffix);
        QCOMPARE(u.tickSuffix(), " " + suffix);
        QCOMPARE(u.holderCode(), holderCode);
        // Exactly the literal factors (QCOMPARE on doubles would allow a last-digit difference).
        QVERIFY(u.perMicrometre() == perMicrometre);
        QVERIFY(u.micrometresPer() == micrometresPer);
        QVERIFY(u.perMillimetre() == perMillimetre);
        QVERIFY(u.millimetresPer() == millimetresPer);
        // The current setting reads the same way.
        Settings::instance().axis_unit = setting;
        QVERIFY(DisplayUnit::current() == u);
        DisplayUnit fromCode(DisplayUnit::Nanometre);
        QVERIFY(DisplayUnit::fromHolderCode(holderCode, &fromCode));
        QVERIFY(fromCode == u);
    }

    void defaultIsTheSettingsDefault()
    {
        const Settings fresh(QStringLiteral("absent.ini")); // no file: every key its default
        QCOMPARE(int(DisplayUnit().code()), fresh.axis_unit);
    }

    void unknownHolderCodesAreRefused()
    {
        for (const QString& code : {QString(), QString("MM"), QString("um"), QString("мм"), QString(" nm")}) {
            DisplayUnit u(DisplayUnit::Nanometre);
            QVERIFY2(!DisplayUnit::fromHolderCode(code, &u), qPrintable(code));
            QVERIFY(u == DisplayUnit(DisplayUnit::Nanometre));
        }
    }

    // A length typed in one unit (a given radius) carried to another.
    void conversionsBetweenUnits_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<double>("factor");
        QTest::newRow("mm to µm") << 0 << 1 << 1000.0;
        QTest::newRow("nm to µm") << 2 << 1 << 0.001;
        QTest::newRow("µm to mm") << 1 << 0 << 0.001;
        QTest::newRow("nm to mm") << 2 << 0 << 0.000001;
        QTest::newRow("mm to nm") << 0 << 2 << 1000000.0;
        QTest::newRow("µm to nm") << 1 << 2 << 1000.0;
        QTest::newRow("mm to mm") << 0 << 0 << 1.0;
        QTest::newRow("µm to µm") << 1 << 1 << 1.0;
        QTest::newRow("nm to nm") << 2 << 2 << 1.0;
    }
    void conversionsBetweenUnits()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(double, factor);
        const DisplayUnit a = DisplayUnit::fromSetting(from), b = DisplayUnit::fromSetting(to);
        QVERIFY(a.factorTo(b) == factor);
        // Going there and back by the same route: a value typed as 2 stays 2 within rounding.
        const double back = 2.0 * a.factorTo(b) * b.factorTo(a);
        QVERIFY(std::abs(back - 2.0) <= 4e-16);
    }
};

QTEST_GUILESS_MAIN(TstDisplayUnit)
#include "tst_displayunit.moc"
