# cmake -DCOMPILER=... -DINCLUDE_LIST=<file> -DHEADER=<path from src/> -DEXPECT=builds|fails
#       -DWORK_DIR=<dir> -P CheckModuleBoundary.cmake
#
# Compiles a file that only includes HEADER, with the include directories of
# a module (one per line in INCLUDE_LIST, as the build gives them to the
# module's sources). "fails" passes only when the compiler stops because the
# header is not found, so a broken probe cannot pass for a boundary.
foreach(var COMPILER INCLUDE_LIST HEADER EXPECT WORK_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckModuleBoundary: ${var} is not set")
  endif()
endforeach()

file(STRINGS "${INCLUDE_LIST}" include_dirs)
set(flags "")
foreach(dir ${include_dirs})
  # The compiler's own system directories stay in their place in its
  # search order (libstdc++ relies on #include_next there).
  if(NOT dir STREQUAL "/usr/include" AND NOT dir STREQUAL "/usr/local/include")
    list(APPEND flags "-I${dir}")
  endif()
endforeach()

file(MAKE_DIRECTORY "${WORK_DIR}")
set(probe "${WORK_DIR}/probe.cpp")
file(WRITE "${probe}" "#include \"${HEADER}\"\n")
execute_process(COMMAND "${COMPILER}" -std=c++20 -fsyntax-only ${flags} "${probe}"
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)

if(EXPECT STREQUAL "builds")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "expected ${HEADER} to compile with these include flags, but:\n${err}")
  endif()
  message(STATUS "${HEADER}: visible, as declared")
elseif(EXPECT STREQUAL "fails")
  if(result EQUAL 0)
    message(FATAL_ERROR "${HEADER} compiled although its module is not declared")
  endif()
  string(FIND "${err}" "${HEADER}" names_header)
  if(names_header EQUAL -1 OR NOT err MATCHES "No such file|file not found")
    message(FATAL_ERROR "the probe failed for another reason than the missing header:\n${err}")
  endif()
  message(STATUS "${HEADER}: not found, as the boundary requires")
else()
  message(FATAL_ERROR "CheckModuleBoundary: EXPECT is builds or fails, not '${EXPECT}'")
endif()
