# The drawings themselves, free of widgets (the analysis session keeps them): the drawing model
# and its plane geometry, the DXF reader, the alignment fits and the set of a contour tab's
# drawings in millimetres. Included by CMakeLists.txt.
zn_library(zn_drawing_model FOLDER drawings
  SOURCES
    drawinggeometry.h drawinggeometry.cpp
    drawingmodel.h drawingmodel.cpp
    drawingindex.h drawingindex.cpp
    drawingfit.h drawingfit.cpp
    drawingset.h drawingset.cpp
    dxfreader.h dxfreader.cpp
  UNITY_ALONE drawingfit.cpp
  LINKS zn_core Qt5::Core)

# Drawing comparison without the measurement base: the per-plot drawing view; and the thread
# mean-line search.
zn_library(zn_meas_drawing SOURCES
  drawingstore.h drawingstore.cpp
  threadsearch.h threadsearch.cpp
  LINKS zn_drawing_model zn_core zn_algos zn_plot)

# The click geometry, the thread's mean line and the comparison with a drawing, over the
# measurement base.
zn_library(zn_meas_click SOURCES
  clickdistacemeasurement.h clickdistacemeasurement.cpp
  clicklines.h clicklines.cpp
  clickpoint.h clickpoint.cpp
  middlepoint.h middlepoint.cpp
  threadmeasurement.h threadmeasurement.cpp
  compareplanemeasurement.h compareplanemeasurement.cpp
  compareplanedxf.h compareplanedxf.cpp
  LINKS zn_measurements zn_meas_drawing zn_filedialogs Qt5::Widgets)

# Intersections of finished geometry elements read from the measurement objects (the circles
# come from the radius family).
zn_library(zn_meas_intersections SOURCES
  measurementintersections.h measurementintersections.cpp
  LINKS zn_meas_click zn_meas_angles zn_algos)
