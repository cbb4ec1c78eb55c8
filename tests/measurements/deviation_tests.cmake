# Tests of the deviation, levelling and roughness measurements. Included by CMakeLists.txt.
zn_add_test(NAME tst_deviationmath SOURCES tst_deviationmath.cpp LIBS zn_meas_deviation_math TIMEOUT 60
            LABELS threads)
zn_add_test(NAME tst_layflatgeometry SOURCES tst_layflatgeometry.cpp LIBS zn_meas_deviation_math TIMEOUT 60)
zn_add_test(NAME tst_roughnesssearch SOURCES tst_roughnesssearch.cpp LIBS zn_meas_deviation_math TIMEOUT 60
            LABELS threads)
zn_add_test(NAME tst_deviationmeasurements SOURCES tst_deviationmeasurements.cpp deviationtestkit.h
            LIBS zn_meas_deviation TIMEOUT 60 LABELS threads)
zn_add_test(NAME tst_layflatmeasurement SOURCES tst_layflatmeasurement.cpp deviationtestkit.h
            LIBS zn_meas_deviation TIMEOUT 60)
zn_add_test(NAME tst_roughnessmeasurement SOURCES tst_roughnessmeasurement.cpp deviationtestkit.h
            LIBS zn_meas_deviation TIMEOUT 60 LABELS threads)
zn_add_test(NAME tst_curvelinesums SOURCES tst_curvelinesums.cpp LIBS zn_meas_deviation TIMEOUT 60)
