# The JSON tokenizer the content reader stands on: header-only, so its include
# folder is all a target needs. Its packaged CMake files differ between
# releases (a variable in one, a target in another, a prefix under some
# distributions), so the headers themselves are what is looked for, with
# whatever the package file says as a hint. Defines limber_rapidjson.
if(TARGET limber_rapidjson)
  return()
endif()
find_package(RapidJSON CONFIG QUIET)
find_path(LIMBER_RAPIDJSON_INCLUDE_DIR rapidjson/reader.h
  HINTS ${RapidJSON_INCLUDE_DIRS} ${RAPIDJSON_INCLUDE_DIRS} ${RapidJSON_INCLUDE_DIR})
if(NOT LIMBER_RAPIDJSON_INCLUDE_DIR)
  message(FATAL_ERROR "rapidjson headers (rapidjson/reader.h) not found: install rapidjson-dev "
    "(tools/install-deps), or set LIMBER_RAPIDJSON_INCLUDE_DIR")
endif()
add_library(limber_rapidjson INTERFACE IMPORTED)
target_include_directories(limber_rapidjson SYSTEM INTERFACE "${LIMBER_RAPIDJSON_INCLUDE_DIR}")
