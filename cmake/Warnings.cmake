# One place for the compiler warnings of every target of ours.
function(rc_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(RC_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
