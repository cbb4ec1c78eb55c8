# Link and debug-information settings that decide how long a build takes; the flags of the
# build type (RelWithDebInfo: -O2 -g) stay as they are.
#
# ZN_LINKER (default gold): the linker the compiler driver is told to use. GNU ld spends most of
# a test program's link copying the static libraries' debug sections; gold (in binutils, so on
# every machine with g++) does the same work in a fraction of the time. Empty keeps the
# compiler's default; a linker the compiler cannot use is reported and left out.
#
# ZN_SPLIT_DWARF (default ON): the debug information stays in a .dwo file beside each object
# (-gsplit-dwarf), so the linker never copies it into the ~100 programs; gdb reads it from there.
# The sanitizer builds leave it off whatever the option says: their runtimes' symbolizer does not
# read .dwo files, and a report without file and line says nothing of where.
set(ZN_LINKER "gold" CACHE STRING "Linker passed as -fuse-ld= (empty: the compiler's default)")
option(ZN_SPLIT_DWARF "Keep debug information in .dwo files beside the objects" ON)

include(CheckCXXSourceCompiles)
if(ZN_LINKER)
  set(CMAKE_REQUIRED_LINK_OPTIONS "-fuse-ld=${ZN_LINKER}")
  check_cxx_source_compiles("int main() { return 0; }" ZN_LINKER_WORKS_${ZN_LINKER})
  unset(CMAKE_REQUIRED_LINK_OPTIONS)
  if(ZN_LINKER_WORKS_${ZN_LINKER})
    add_link_options("-fuse-ld=${ZN_LINKER}")
  else()
    message(WARNING "ZN_LINKER=${ZN_LINKER} does not link here; the compiler's default linker is used")
  endif()
endif()

if(ZN_SPLIT_DWARF AND ZN_SANITIZE STREQUAL "")
  add_compile_options($<$<OR:$<CONFIG:Debug>,$<CONFIG:RelWithDebInfo>>:-gsplit-dwarf>)
endif()
