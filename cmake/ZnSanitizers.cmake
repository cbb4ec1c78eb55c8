# Opt-in sanitizer builds: -DZN_SANITIZE=address (ASan + UBSan) or -DZN_SANITIZE=thread (TSan).
# In the address build every UBSan report is fatal: with the default recovery a report is only
# printed and the test still passes. GCC's "undefined" group leaves out float-cast-overflow, the
# out-of-range double -> int conversion that pixel and sixteenth computations can make, so it is
# named here on its own.
if(ZN_SANITIZE STREQUAL "address")
  set(_zn_sanitize address,undefined,float-cast-overflow)
  add_compile_options(-fsanitize=${_zn_sanitize} -fno-sanitize-recover=undefined,float-cast-overflow
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${_zn_sanitize} -fno-sanitize-recover=undefined,float-cast-overflow)
elseif(ZN_SANITIZE STREQUAL "thread")
  # Line tables only (-g1, after the configuration's -g): a report's stacks need no more, and the
  # lane's build is a quarter shorter. -O1 (after the configuration's -O2), as ThreadSanitizer's
  # own documentation advises: every access is instrumented all the same, fewer are inlined away
  # from their frames, and a file compiles a quarter faster.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g1 -O1)
  add_link_options(-fsanitize=thread)
elseif(NOT ZN_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ZN_SANITIZE must be empty, 'address' or 'thread'")
endif()
