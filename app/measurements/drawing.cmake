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
