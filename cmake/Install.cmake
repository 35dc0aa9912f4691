# The install tree, under any prefix:
#   bin/infohost
#   lib/infohost/            the platform libraries, and infohost_demo.so (--demo)
#   lib/infohost/plugins/    the plug-ins (installed by add_plugin)
#   share/locale/LANG/LC_MESSAGES/infohost.mo   (po/CMakeLists.txt)
#   share/infohost/demo/     the sample documents of the demo
#   share/infohost/demo.ini  the demo's configuration
#   share/doc/infohost/config.example.ini
#   share/man/man1/infohost.1
# Installed files find each other through $ORIGIN run paths only, so the
# tree works from any prefix and without the build tree. The build tree
# keeps CMake's own run paths, and gets share/infohost/demo too, so the
# program finds its files beside itself in both.
set(INFOHOST_LIBRARY_DIR lib/infohost)

set_target_properties(infohost PROPERTIES INSTALL_RPATH "$ORIGIN/../${INFOHOST_LIBRARY_DIR}")
set_target_properties(os2 tcpip32 ecshttp ecoxml infohost_demo PROPERTIES INSTALL_RPATH "$ORIGIN")

install(TARGETS infohost RUNTIME DESTINATION bin)
install(TARGETS os2 tcpip32 ecshttp ecoxml infohost_demo LIBRARY DESTINATION ${INFOHOST_LIBRARY_DIR})

add_custom_target(demo_documents ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/demo ${CMAKE_BINARY_DIR}/share/infohost/demo
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/host/demo.ini ${CMAKE_BINARY_DIR}/share/infohost/demo.ini
  COMMENT "Copying the demo's sample documents and configuration"
  VERBATIM)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/demo/ DESTINATION share/infohost/demo)
install(FILES ${PROJECT_SOURCE_DIR}/host/demo.ini DESTINATION share/infohost)

install(FILES ${PROJECT_SOURCE_DIR}/docs/config.example.ini DESTINATION share/doc/infohost)
install(FILES ${PROJECT_SOURCE_DIR}/docs/infohost.1 DESTINATION share/man/man1)

# make uninstall: removes what the last install wrote (install_manifest.txt).
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -P ${PROJECT_SOURCE_DIR}/cmake/Uninstall.cmake
  VERBATIM)
