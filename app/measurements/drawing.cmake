# Drawing comparison without the measurement base: the drawing model and its plane geometry,
# the DXF reader, the alignment fits, the per-plot drawing store; and the thread mean-line
# search. Included by CMakeLists.txt.
add_library(zn_meas_drawing STATIC
  drawinggeometry.h drawinggeometry.cpp
  drawingmodel.h drawingmodel.cpp
  drawingindex.h drawingindex.cpp
  drawingfit.h drawingfit.cpp
  drawingstore.h drawingstore.cpp
  dxfreader.h dxfreader.cpp
  threadsearch.h threadsearch.cpp
)
target_include_directories(zn_meas_drawing PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zn_meas_drawing PUBLIC zn_core zn_algos zn_plot)
zn_warnings(zn_meas_drawing)

# The click geometry, the thread's mean line and the comparison with a drawing, over the
# measurement base.
add_library(zn_meas_click STATIC
  clickdistacemeasurement.h clickdistacemeasurement.cpp
  clicklines.h clicklines.cpp
  clickpoint.h clickpoint.cpp
  middlepoint.h middlepoint.cpp
  threadmeasurement.h threadmeasurement.cpp
  compareplanemeasurement.h compareplanemeasurement.cpp
  compareplanedxf.h compareplanedxf.cpp
)
target_include_directories(zn_meas_click PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zn_meas_click PUBLIC zn_measurements zn_meas_drawing Qt5::Widgets)
zn_warnings(zn_meas_click)

# Intersections of finished geometry elements read from the measurement objects (the circles
# come from the radius family).
add_library(zn_meas_intersections STATIC
  measurementintersections.h measurementintersections.cpp
)
target_include_directories(zn_meas_intersections PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zn_meas_intersections PUBLIC zn_meas_click zn_meas_angles zn_algos)
zn_warnings(zn_meas_intersections)
