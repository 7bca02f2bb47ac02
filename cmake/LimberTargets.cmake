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

include("${CMAKE_CURRENT_LIST_DIR}/LimberIncludeRoot.cmake")

# Modules
# -------
# A module is one library (static; shared with LIMBER_SHARED_MODULES) built
# from every .cpp under its folders of src/, named as its includes name it
# ("engine/core", "framework"; target limber_engine_core, limber_framework):
#
#   limber_module(<name> [DIRS <folder>...] [PUBLIC <module>...] [PRIVATE <module>...])
#
#   DIRS     the folders of src/ it is made of (default: <name>)
#   PUBLIC   modules its headers include: whoever uses this module sees them too
#   PRIVATE  modules only its sources include
#
# A module's sources see exactly its own folders, its declared modules and
# what those export (their folders and, through PUBLIC, the modules their
# headers need, transitively); see limber_include_root. An include of any
# other module's header fails to compile. A header that needs another module
# says so by a PUBLIC entry, so a user of it never has to know.
#
# Every dependency must be declared before the module that names it, so the
# declarations are in dependency order and the module graph cannot hold a
# cycle: a cycle is a configure error, not a link-order accident.
#
# Static modules do not link each other. Classes register with the reflection
# table from static initialisers, so executables link modules whole
# (limber_link_whole), and a library may enter one link only once that way.
# Shared modules link the modules they name, so each loads after them.
set_property(GLOBAL PROPERTY LIMBER_MODULES "")

function(limber_module_target module out)
  string(REPLACE "/" "_" flat "${module}")
  set(${out} "limber_${flat}" PARENT_SCOPE)
endfunction()

# The folders a module shows to its users, and the modules it needs linked.
function(_limber_module_get module what out)
  limber_module_target(${module} target)
  if(NOT TARGET ${target})
    message(FATAL_ERROR "'${module}' is not a module declared so far. Modules are declared in dependency "
      "order (src/CMakeLists.txt), so a module can only use one declared before it; if '${module}' in turn "
      "uses the module naming it, the two form a cycle: break it.")
  endif()
  get_target_property(value ${target} LIMBER_${what})
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

# Folders visible to code that uses the given modules.
function(limber_module_folders out)
  set(folders "")
  foreach(module ${ARGN})
    _limber_module_get(${module} EXPORTS exported)
    list(APPEND folders ${exported})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${out} "${folders}" PARENT_SCOPE)
endfunction()

# The given modules and everything they use, in declaration order.
function(limber_module_closure out)
  set(wanted "")
  foreach(module ${ARGN})
    _limber_module_get(${module} CLOSURE closure)
    list(APPEND wanted ${closure})
  endforeach()
  get_property(all GLOBAL PROPERTY LIMBER_MODULES)
  set(ordered "")
  foreach(module ${all})
    if(module IN_LIST wanted)
      list(APPEND ordered ${module})
    endif()
  endforeach()
  set(${out} "${ordered}" PARENT_SCOPE)
endfunction()

function(limber_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DIRS;PUBLIC;PRIVATE")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "limber_module(${name}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_DIRS)
    set(arg_DIRS ${name})
  endif()
  limber_module_target(${name} target)
  if(TARGET ${target})
    message(FATAL_ERROR "module '${name}' is declared twice")
  endif()
  foreach(dep ${arg_PUBLIC} ${arg_PRIVATE})
    if(dep STREQUAL name)
      message(FATAL_ERROR "module '${name}' names itself as a dependency")
    endif()
  endforeach()

  set(src_dir "${PROJECT_SOURCE_DIR}/src")
  set(sources "")
  foreach(folder ${arg_DIRS})
    file(GLOB_RECURSE folder_sources CONFIGURE_DEPENDS "${src_dir}/${folder}/*.cpp")
    list(APPEND sources ${folder_sources})
  endforeach()
  if(LIMBER_SHARED_MODULES)
    add_library(${target} SHARED ${sources})
    # Each module loads the modules it uses first, so their static
    # registration has run before its own.
    foreach(dep ${arg_PUBLIC} ${arg_PRIVATE})
      limber_module_target(${dep} dep_target)
      target_link_libraries(${target} PRIVATE ${dep_target})
    endforeach()
  else()
    add_library(${target} STATIC ${sources})
  endif()
  target_link_libraries(${target} PUBLIC limber_libs)

  limber_module_folders(public_folders ${arg_PUBLIC})
  limber_module_folders(private_folders ${arg_PRIVATE})
  set(exports ${arg_DIRS} ${public_folders})
  list(REMOVE_DUPLICATES exports)
  set(visible ${exports} ${private_folders})
  list(REMOVE_DUPLICATES visible)
  limber_include_root(${target} "${src_dir}" ${visible})

  set(closure ${name})
  foreach(dep ${arg_PUBLIC} ${arg_PRIVATE})
    _limber_module_get(${dep} CLOSURE dep_closure)
    list(APPEND closure ${dep_closure})
  endforeach()
  list(REMOVE_DUPLICATES closure)
  set_target_properties(${target} PROPERTIES LIMBER_DIRS "${arg_DIRS}" LIMBER_EXPORTS "${exports}"
    LIMBER_CLOSURE "${closure}"
    LIMBER_PUBLIC "${arg_PUBLIC}" LIMBER_PRIVATE "${arg_PRIVATE}")
  set_property(GLOBAL APPEND PROPERTY LIMBER_MODULES ${name})
endfunction()

# Fails when a folder of src/ holding sources (a top-level folder, or a
# sub-folder of engine/) belongs to no module and is not in the exceptions.
function(limber_check_every_folder_declared src_dir)
  set(declared ${ARGN})
  get_property(modules GLOBAL PROPERTY LIMBER_MODULES)
  foreach(module ${modules})
    limber_module_target(${module} target)
    get_target_property(dirs ${target} LIMBER_DIRS)
    list(APPEND declared ${dirs})
  endforeach()
  file(GLOB candidates LIST_DIRECTORIES true RELATIVE "${src_dir}" "${src_dir}/*" "${src_dir}/engine/*")
  foreach(folder ${candidates})
    if(NOT IS_DIRECTORY "${src_dir}/${folder}" OR folder STREQUAL "engine" OR folder IN_LIST declared)
      continue()
    endif()
    file(GLOB_RECURSE folder_sources "${src_dir}/${folder}/*.cpp" "${src_dir}/${folder}/*.h")
    if(folder_sources)
      message(FATAL_ERROR "src/${folder} belongs to no module: declare it in src/CMakeLists.txt, after the "
        "modules it uses: limber_module(${folder} PUBLIC <what its headers include> PRIVATE <the rest>)")
    endif()
  endforeach()
endfunction()

# limber_uses(<target> <module>...): a target that is not a module (an
# executable, a test suite, a benchmark) compiles against the named modules
# only, under the same rule as a module's PRIVATE list.
function(limber_uses target)
  limber_module_folders(folders ${ARGN})
  limber_include_root(${target} "${PROJECT_SOURCE_DIR}/src" ${folders})
  target_link_libraries(${target} PRIVATE limber_libs)
endfunction()

# limber_link_whole(<target> <module>...): links the modules and everything
# they use, each whole, so that no static registration is dropped.
# With shared modules every named library is kept as a dependency even when
# the target calls nothing in it, since loading it is what registers.
function(limber_link_whole target)
  limber_module_closure(modules ${ARGN})
  if(LIMBER_SHARED_MODULES)
    target_link_options(${target} PRIVATE "LINKER:--no-as-needed")
  endif()
  foreach(module ${modules})
    limber_module_target(${module} lib)
    if(LIMBER_SHARED_MODULES)
      target_link_libraries(${target} PRIVATE ${lib})
    else()
      target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
    endif()
  endforeach()
endfunction()

# limber_link_modules(<target> <module>...): the same, linked the ordinary
# way (only the objects the target needs), users before what they use.
function(limber_link_modules target)
  limber_module_closure(modules ${ARGN})
  list(REVERSE modules)
  foreach(module ${modules})
    limber_module_target(${module} lib)
    target_link_libraries(${target} PRIVATE ${lib})
  endforeach()
endfunction()
