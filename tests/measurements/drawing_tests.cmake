# Tests of the drawing comparison, the click geometry and the thread line. Included by
# CMakeLists.txt.
zn_add_test(NAME tst_dxfreader SOURCES tst_dxfreader.cpp LIBS zn_meas_drawing TIMEOUT 60)
