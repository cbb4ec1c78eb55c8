# Tests of the distance family.
zn_add_test(NAME tst_distancegeometry SOURCES tst_distancegeometry.cpp LIBS zn_measurements TIMEOUT 60)
