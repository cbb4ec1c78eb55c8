# Warnings for the project's own targets only; library headers come in as system includes.
# -DZN_WERROR=ON makes every warning an error (the test build turns it on).
option(ZN_WERROR "Treat warnings of the project's own targets as errors" OFF)
function(zn_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${ZN_WERROR}>:-Werror>)
endfunction()
