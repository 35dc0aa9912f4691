# cmake -DMANIFEST=build/install_manifest.txt [-DCREATED=build/install_created_dirs.txt] -P Uninstall.cmake
# Removes every file an install listed, then the directories of infohost's
# own that are left empty, and those the install made (CREATED, written by
# scripts/install-tree) once empty.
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
# The folders the install made (bin, share/man/man1, ...), deepest first.
if(DEFINED CREATED AND EXISTS "${CREATED}")
  file(STRINGS "${CREATED}" created)
  list(SORT created ORDER DESCENDING)
  foreach(dir IN LISTS created)
    if(IS_DIRECTORY "${dir}")
      file(GLOB left "${dir}/*" "${dir}/.*")
      if(NOT left)
        message(STATUS "Removing ${dir}")
        file(REMOVE_RECURSE "${dir}") # empty, as checked above
      endif()
    endif()
  endforeach()
endif()
