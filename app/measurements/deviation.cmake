# Deviations, levelling and roughness. Included by CMakeLists.txt.

# Their pure parts: deviation series, the band's numbers and tick scale, the fixed-radius circle
# searches, the line moments, the levelling angle and rotation, the roughness cut-off search.
zn_library(zn_meas_deviation_math SOURCES
  ticksscale.h ticksscale.cpp
  deviationmath.h deviationmath.cpp
  linemoments.h linemoments.cpp
  layflatgeometry.h layflatgeometry.cpp
  roughnesssearch.h roughnesssearch.cpp
  LINKS zn_core zn_algos zn_algos_plot QCustomPlot::QCustomPlot)

# The measurement classes: the deviation base and band, the line, drawing and circle
# deviations, levelling, Ra and Rz.
zn_library(zn_meas_deviation SOURCES
  deviationplot.h deviationplot.cpp
  errormeasurement.h errormeasurement.cpp
  curvelinesums.h curvelinesums.cpp
  rmsemeasurement.h rmsemeasurement.cpp
  errorplane.h errorplane.cpp
  circledeviation.h circledeviation.cpp
  rdemeasurement.h rdemeasurement.cpp
  rdemspecified.h rdemspecified.cpp
  radiusdisplacementbytwosegment.h radiusdisplacementbytwosegment.cpp
  layflatmeasurement.h layflatmeasurement.cpp
  roughnessmeasurement.h roughnessmeasurement.cpp
  rameasurement.h rameasurement.cpp
  rzmeasurement.h rzmeasurement.cpp
  LINKS zn_measurements zn_meas_drawing zn_meas_deviation_math zn_plot)
