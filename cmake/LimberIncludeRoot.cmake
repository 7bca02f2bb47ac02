# limber_include_root(<target> <src dir> <folder>...): gives <target> an
# include root of its own in the build tree that holds symbolic links to the
# named folders of src/ and to nothing else. Sources write their includes
# relative to src/ ("engine/core/Entity.h"), so a header of a folder that is
# not linked here is not found and the file fails to compile: the links are
# the module boundaries, as the build states them.
#
# The root is made afresh at every configure, so a dependency taken away
# from a declaration takes its link away too. Shared by the main build and
# the fuzz project (which is a project of its own).
function(limber_include_root target src_dir)
  set(root "${CMAKE_BINARY_DIR}/include_roots/${target}")
  file(REMOVE_RECURSE "${root}")
  foreach(folder ${ARGN})
    if(NOT IS_DIRECTORY "${src_dir}/${folder}")
      message(FATAL_ERROR "${target}: no folder src/${folder} to put in its include root")
    endif()
    get_filename_component(parent "${root}/${folder}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${src_dir}/${folder}" "${root}/${folder}" SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE "${root}")
  set_property(TARGET ${target} PROPERTY LIMBER_INCLUDE_ROOT "${root}")
endfunction()
