# Warnings for the project's own targets only; library headers come in as system includes.
function(zn_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
