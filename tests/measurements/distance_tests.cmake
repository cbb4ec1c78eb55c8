# Tests of the distance family.
zn_add_test(NAME tst_distancegeometry SOURCES tst_distancegeometry.cpp LIBS zn_measurements TIMEOUT 60)
zn_add_test(NAME tst_distancemeasurement SOURCES tst_distancemeasurement.cpp measurementtestkit.h
            LIBS zn_measurements TIMEOUT 60)
