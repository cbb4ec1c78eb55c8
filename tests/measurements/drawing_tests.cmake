# Tests of the drawing comparison, the click geometry and the thread line. Included by
# CMakeLists.txt.
zn_add_test(NAME tst_dxfreader SOURCES tst_dxfreader.cpp LIBS zn_meas_drawing TIMEOUT 60)
zn_add_test(NAME tst_drawinggeometry SOURCES tst_drawinggeometry.cpp LIBS zn_meas_drawing TIMEOUT 60)
zn_add_test(NAME tst_threadsearch SOURCES tst_threadsearch.cpp LIBS zn_meas_drawing TIMEOUT 60)
zn_add_test(NAME tst_clickgeometry SOURCES tst_clickgeometry.cpp measurementtestkit.h LIBS zn_meas_click TIMEOUT 60)
zn_add_test(NAME tst_compareplanedxf SOURCES tst_compareplanedxf.cpp measurementtestkit.h steppedoutline.h LIBS zn_meas_click TIMEOUT 60)
zn_add_test(NAME tst_intersectionadapters SOURCES tst_intersectionadapters.cpp measurementtestkit.h LIBS zn_meas_intersections TIMEOUT 60)
zn_add_test(NAME tst_sharedreperpoints SOURCES tst_sharedreperpoints.cpp measurementtestkit.h LIBS zn_measurements TIMEOUT 60)
zn_add_test(NAME tst_drawingfitworker SOURCES tst_drawingfitworker.cpp measurementtestkit.h steppedoutline.h LIBS zn_meas_click TIMEOUT 120
            LABELS threads TSAN_QT_QUEUE)
