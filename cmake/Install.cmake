# The install tree, under any prefix:
#   bin/infohost             the first stage a bar starts, linked statically
#   libexec/infohost         the program it executes
#   lib/infohost/            the platform libraries, infohost_demo.so (--demo) and
#                            infohost_notify.so (desktop notifications)
#   lib/infohost/plugins/    the plug-ins (installed by add_plugin)
#   share/locale/LANG/LC_MESSAGES/infohost.mo   (po/CMakeLists.txt)
#   share/infohost/demo/     the sample documents of the demo
#   share/infohost/demo.ini  the demo's configuration
#   share/doc/infohost/README.md, GUIDE.md, config.example.ini
#   share/man/man1/infohost.1
#   share/bash-completion/completions/infohost, share/zsh/site-functions/_infohost,
#   share/fish/vendor_completions.d/infohost.fish   (completions/)
# Installed files find each other through $ORIGIN run paths only, so the
# tree works from any prefix and without the build tree. The build tree
# has the same run paths (each also names where the build tree keeps the
# libraries), and gets share/infohost/demo too, so the program finds its
# files beside itself in both.
set(INFOHOST_LIBRARY_DIR lib/infohost)

# The build tree uses the same run paths (BUILD_WITH_INSTALL_RPATH), each
# with the build tree's place after the install's: CMake's own build run
# paths would be padded with empty entries to leave room for these, and
# the loader reads an empty entry as the current folder.
set_target_properties(infohost PROPERTIES INSTALL_RPATH "$ORIGIN/../${INFOHOST_LIBRARY_DIR}:$ORIGIN/../lib"
                                          BUILD_WITH_INSTALL_RPATH ON)
set_target_properties(os2 tcpip32 ecshttp ecoxml infohost_demo infohost_notify PROPERTIES INSTALL_RPATH "$ORIGIN"
                      BUILD_WITH_INSTALL_RPATH ON)

foreach(product infohost os2 tcpip32 ecshttp ecoxml)
  target_link_options(${product} PRIVATE ${STATIC_CXX_RUNTIME})
endforeach()

install(TARGETS infohost_first_stage RUNTIME DESTINATION bin)
install(TARGETS infohost RUNTIME DESTINATION libexec)
install(TARGETS os2 tcpip32 ecshttp ecoxml infohost_demo infohost_notify LIBRARY DESTINATION ${INFOHOST_LIBRARY_DIR})

add_custom_target(demo_documents ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/demo ${CMAKE_BINARY_DIR}/share/infohost/demo
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/host/demo/demo.ini ${CMAKE_BINARY_DIR}/share/infohost/demo.ini
  COMMENT "Copying the demo's sample documents and configuration"
  VERBATIM)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/demo/ DESTINATION share/infohost/demo
  PATTERN ".gitattributes" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/host/demo/demo.ini DESTINATION share/infohost)

install(FILES ${PROJECT_SOURCE_DIR}/docs/config.example.ini ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/docs/GUIDE.md
  DESTINATION share/doc/infohost)
install(FILES ${PROJECT_SOURCE_DIR}/completions/infohost.bash DESTINATION share/bash-completion/completions
  RENAME infohost)
install(FILES ${PROJECT_SOURCE_DIR}/completions/_infohost DESTINATION share/zsh/site-functions)
install(FILES ${PROJECT_SOURCE_DIR}/completions/infohost.fish DESTINATION share/fish/vendor_completions.d)

# What an install needs built, and nothing else (no test, no benchmark):
# make install builds this target, then installs.
# The plug-ins are those add_plugin installs.
get_property(INSTALLED_PLUGINS GLOBAL PROPERTY INFOHOST_INSTALLED_PLUGINS)
set(INSTALLED_BINARIES infohost_first_stage infohost infohost_demo infohost_notify os2 tcpip32 ecshttp ecoxml ${INSTALLED_PLUGINS})
add_custom_target(installed_parts)
add_dependencies(installed_parts ${INSTALLED_BINARIES} translations demo_documents)
# The file names of those binaries, for scripts/check-install to hold
# against what an install writes.
list(TRANSFORM INSTALLED_BINARIES REPLACE "^(.+)$" "$<TARGET_FILE_NAME:\\1>" OUTPUT_VARIABLE INSTALLED_FILE_NAMES)
string(JOIN "\n" INSTALLED_FILE_NAMES ${INSTALLED_FILE_NAMES})
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/installed_parts.txt CONTENT "${INSTALLED_FILE_NAMES}\n")
install(FILES ${PROJECT_SOURCE_DIR}/docs/infohost.1 DESTINATION share/man/man1)

# make uninstall: removes what the last install wrote (install_manifest.txt).
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -DCREATED=${CMAKE_BINARY_DIR}/install_created_dirs.txt -P ${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake
  VERBATIM)
