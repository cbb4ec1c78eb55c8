# Precompiled headers for Qt and QCustomPlot, shared by the targets that parse them most.
#
#   zn_qt_pch(target)       Qt Core and the standard library (any target linking Qt5::Core)
#   zn_widgets_pch(target)  the above plus Qt Gui, Qt Widgets and QCustomPlot (targets linking
#                           Qt5::Widgets or QCustomPlot)
#
# Call them after the target's target_link_libraries(). The headers are compiled once per build
# tree, in a small library of their own, and every caller reuses that artefact (REUSE_FROM), so a
# new target costs nothing extra. zn_add_test() gives every test the matching header set by
# itself.
#
# Off by default: with g++ 12 at -O2 -g, merely loading a compiled set costs more than parsing the
# headers it saves. An empty file compiles in 0.2 s of CPU time without a set, in 4 s with the
# Qt Core set and in 14 s with the widgets set (120 and 300 MB to map), while a widgets file
# compiles in 7 s without it and 23 s with it. -DZN_PCH=ON turns the sets on.
option(ZN_PCH "Use precompiled headers for Qt and QCustomPlot" OFF)

set(ZN_PCH_CORE_HEADERS
  <algorithm> <cmath> <functional> <limits> <memory> <string> <utility> <vector>
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QByteArray> <QtCore/QVector>
  <QtCore/QList> <QtCore/QMap> <QtCore/QHash> <QtCore/QSet> <QtCore/QVariant> <QtCore/QDebug>
  <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QDir> <QtCore/QTextStream> <QtCore/QDateTime>
  <QtCore/QMutex> <QtCore/QMutexLocker> <QtCore/QReadWriteLock> <QtCore/QThread>
  <QtCore/QTimer> <QtCore/QPointer> <QtCore/QSharedPointer> <QtCore/QScopedPointer>
  <QtCore/QPointF> <QtCore/QRegularExpression> <QtCore/QCoreApplication> <QtCore/QSettings>
  <QtCore/QElapsedTimer> <QtCore/QtMath>)
set(ZN_PCH_WIDGETS_HEADERS
  <QtGui/QColor> <QtGui/QPen> <QtGui/QBrush> <QtGui/QFont> <QtGui/QIcon> <QtGui/QPixmap>
  <QtGui/QImage> <QtGui/QPainter> <QtGui/QKeyEvent> <QtGui/QMouseEvent>
  <QtWidgets/QApplication> <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QMainWindow>
  <QtWidgets/QLabel> <QtWidgets/QPushButton> <QtWidgets/QToolButton> <QtWidgets/QCheckBox>
  <QtWidgets/QRadioButton> <QtWidgets/QComboBox> <QtWidgets/QLineEdit> <QtWidgets/QSpinBox>
  <QtWidgets/QDoubleSpinBox> <QtWidgets/QBoxLayout> <QtWidgets/QGridLayout>
  <QtWidgets/QGroupBox> <QtWidgets/QMessageBox> <QtWidgets/QFileDialog> <QtWidgets/QMenu>
  <QtWidgets/QAction> <QtWidgets/QProgressBar> <QtWidgets/QTableWidget>
  <QtWidgets/QTreeWidget> <QtWidgets/QHeaderView> <QtWidgets/QTabWidget>
  <qcustomplot.h>)

# QCustomPlot's header pulls in Qt PrintSupport: its include folders (never its definitions, which
# a compiled header would then require of every user) for the set holding it, and for its users,
# so a file still compiles where the compiler cannot take the compiled set.
function(_zn_pch_plot_includes target)
  target_include_directories(${target} SYSTEM PRIVATE
    $<TARGET_PROPERTY:Qt5::PrintSupport,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:QCustomPlot::QCustomPlot,INTERFACE_INCLUDE_DIRECTORIES>)
endfunction()

# The library compiling one header set; every user of that set reuses its artefact.
function(_zn_pch_target name libs headers)
  if(TARGET ${name})
    return()
  endif()
  set(src ${CMAKE_BINARY_DIR}/zn_pch/${name}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// Compiles the shared precompiled headers only.\n")
  endif()
  add_library(${name} STATIC ${src})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  set_property(TARGET ${name} PROPERTY ZN_BUILD_TOOLING TRUE) # no layer of its own
  target_link_libraries(${name} PRIVATE ${libs})
  target_precompile_headers(${name} PRIVATE ${headers})
  if("<qcustomplot.h>" IN_LIST headers)
    _zn_pch_plot_includes(${name})
  endif()
endfunction()

# Which Qt modules a target's compile definitions come from: 0 Core only, 1 Gui, 2 Widgets.
# Follows the target's own links and the public (not link-only) links below them.
function(_zn_qt_level out target)
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue "")
  endif()
  set(seen "")
  set(level 0)
  while(queue)
    list(GET queue 0 item)
    list(REMOVE_AT queue 0)
    if(item IN_LIST seen OR item MATCHES "^\\$<LINK_ONLY:")
      continue()
    endif()
    list(APPEND seen ${item})
    if(item STREQUAL "Qt5::Widgets" OR item STREQUAL "Qt5::PrintSupport"
       OR item STREQUAL "QCustomPlot::QCustomPlot")
      set(level 2)
    elseif(item STREQUAL "Qt5::Gui" AND level LESS 1)
      set(level 1)
    endif()
    if(TARGET ${item})
      get_target_property(more ${item} INTERFACE_LINK_LIBRARIES)
      if(more)
        list(APPEND queue ${more})
      endif()
    endif()
  endwhile()
  set(${out} ${level} PARENT_SCOPE)
endfunction()

function(zn_qt_pch target)
  if(NOT ZN_PCH)
    return()
  endif()
  _zn_pch_target(zn_pch_core Qt5::Core "${ZN_PCH_CORE_HEADERS}")
  target_precompile_headers(${target} REUSE_FROM zn_pch_core)
endfunction()

function(zn_widgets_pch target)
  if(NOT ZN_PCH)
    return()
  endif()
  _zn_pch_target(zn_pch_widgets Qt5::Widgets "${ZN_PCH_CORE_HEADERS};${ZN_PCH_WIDGETS_HEADERS}")
  _zn_pch_plot_includes(${target})
  target_precompile_headers(${target} REUSE_FROM zn_pch_widgets)
endfunction()

# A test program: QtTest's headers change with the Gui and Widgets modules a test links, so
# there is one set for each.
function(zn_test_pch target)
  if(NOT ZN_PCH)
    return()
  endif()
  _zn_qt_level(level ${target})
  if(level EQUAL 2)
    _zn_pch_target(zn_pch_test_widgets "Qt5::Test;Qt5::Widgets"
                   "${ZN_PCH_CORE_HEADERS};${ZN_PCH_WIDGETS_HEADERS};<QtTest/QtTest>;<QtTest/QSignalSpy>")
    _zn_pch_plot_includes(${target})
    target_precompile_headers(${target} REUSE_FROM zn_pch_test_widgets)
  elseif(level EQUAL 1)
    _zn_pch_target(zn_pch_test_gui "Qt5::Test;Qt5::Gui"
                   "${ZN_PCH_CORE_HEADERS};<QtTest/QtTest>;<QtTest/QSignalSpy>")
    target_precompile_headers(${target} REUSE_FROM zn_pch_test_gui)
  else()
    _zn_pch_target(zn_pch_test_core Qt5::Test
                   "${ZN_PCH_CORE_HEADERS};<QtTest/QtTest>;<QtTest/QSignalSpy>")
    target_precompile_headers(${target} REUSE_FROM zn_pch_test_core)
  endif()
endfunction()
