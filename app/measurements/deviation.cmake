# Deviations, levelling and roughness. Included by CMakeLists.txt.

# Their pure parts: deviation series, the band's numbers and tick scale, the fixed-radius circle
# searches, the levelling angle and rotation, the roughness cut-off search.
add_library(zn_meas_deviation_math STATIC
  ticksscale.h ticksscale.cpp
  deviationmath.h deviationmath.cpp
  layflatgeometry.h layflatgeometry.cpp
  roughnesssearch.h roughnesssearch.cpp
)
target_include_directories(zn_meas_deviation_math PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zn_meas_deviation_math PUBLIC zn_core zn_algos zn_algos_plot QCustomPlot::QCustomPlot)
zn_warnings(zn_meas_deviation_math)
