# cmake -DMANIFEST=build/install_manifest.txt -P Uninstall.cmake
# Removes every file an install listed, then the directories of infohost's
# own that are left empty.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "nothing to uninstall: ${MANIFEST} does not exist (run make install first)")
endif()
file(STRINGS "${MANIFEST}" files)
set(directories)
foreach(file IN LISTS files)
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  endif()
  get_filename_component(dir "${file}" DIRECTORY)
  list(APPEND directories "${dir}")
endforeach()
# Only directories named after infohost, deepest first, and only when empty.
list(REMOVE_DUPLICATES directories)
list(SORT directories ORDER DESCENDING)
foreach(dir IN LISTS directories)
  while(dir MATCHES "/infohost(/|$)")
    file(GLOB left "${dir}/*")
    if(left OR NOT IS_DIRECTORY "${dir}")
      break()
    endif()
    file(REMOVE_RECURSE "${dir}") # empty, as checked above
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()
