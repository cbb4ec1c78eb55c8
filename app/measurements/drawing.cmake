# Drawing comparison without the measurement base: the drawing model and its plane geometry,
# the DXF reader, the alignment fits, the per-plot drawing store; and the thread mean-line
# search. Included by CMakeLists.txt.
zn_library(zn_meas_drawing SOURCES
  drawinggeometry.h drawinggeometry.cpp
  drawingmodel.h drawingmodel.cpp
  drawingindex.h drawingindex.cpp
  drawingfit.h drawingfit.cpp
  drawingstore.h drawingstore.cpp
  dxfreader.h dxfreader.cpp
  threadsearch.h threadsearch.cpp
  LINKS zn_core zn_algos zn_plot)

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
  LINKS zn_measurements zn_meas_drawing Qt5::Widgets)

# Intersections of finished geometry elements read from the measurement objects (the circles
# come from the radius family).
zn_library(zn_meas_intersections SOURCES
  measurementintersections.h measurementintersections.cpp
  LINKS zn_meas_click zn_meas_angles zn_algos)
