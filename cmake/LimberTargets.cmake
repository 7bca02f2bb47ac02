# Shared compile settings for every Limber target.
add_library(limber_options INTERFACE)
target_compile_options(limber_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
  -Wno-missing-field-initializers)
# g++ 12 at -O2/-O3 reports -Wrestrict on `"literal" + std::string` inside
# libstdc++ (GCC bug 105329); it is a false positive and would break
# release builds under -Werror.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(limber_options INTERFACE -Wno-restrict)
endif()
if(LIMBER_WERROR)
  target_compile_options(limber_options INTERFACE -Werror)
endif()
if(LIMBER_SANITIZE STREQUAL "address-undefined")
  target_compile_options(limber_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(limber_options INTERFACE -fsanitize=address,undefined)
elseif(LIMBER_SANITIZE STREQUAL "thread")
  target_compile_options(limber_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(limber_options INTERFACE -fsanitize=thread)
endif()

# limber_module(NAME DIR [DEPS ...]): one static library per source folder,
# collecting every .cpp below DIR. Classes register themselves with the
# reflection table from static initialisers, so consumers must link these
# libraries whole (see limber_link_whole).
function(limber_module name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${name} PUBLIC limber_options ${ARGN})
endfunction()

function(limber_link_whole target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()
