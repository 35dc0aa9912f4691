# add_plugin(NAME SOURCES src... [NO_MODULE_INIT] [XML] [OUTPUT_DIRECTORY dir])
#
# A plug-in built into the default directory is a product: it is installed
# into lib/infohost/plugins and finds the platform libraries one level up.
# One with its own OUTPUT_DIRECTORY (a test module) is not installed.
#
# Builds NAME.so: the module's sources, the frame (with XML also its XML
# access) and the system service layer linked in, libos2 and libecshttp (and with XML libecoxml) linked
# dynamically. Only the contract's entry points and ModuleExports are
# exported; NO_MODULE_INIT leaves InitModule and DoneModule out of the
# ordinal table for modules that have neither.
function(add_plugin name)
  cmake_parse_arguments(P "NO_MODULE_INIT;XML" "OUTPUT_DIRECTORY" "SOURCES" ${ARGN})
  set(P_INSTALL OFF)
  if(NOT P_OUTPUT_DIRECTORY)
    set(P_OUTPUT_DIRECTORY ${PLUGIN_OUTPUT_DIRECTORY})
    set(P_INSTALL ON)
  endif()
  add_library(${name} MODULE ${P_SOURCES} ${PROJECT_SOURCE_DIR}/frame/module_exports.cpp)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${P_OUTPUT_DIRECTORY}
    C_VISIBILITY_PRESET hidden
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE frame syslayer ecshttp os2)
  if(P_XML)
    target_link_libraries(${name} PRIVATE frame_xml ecoxml)
  endif()
  if(P_NO_MODULE_INIT)
    target_compile_definitions(${name} PRIVATE MODULE_NO_INIT=1)
  endif()
  # Every symbol a module needs must come from a library it names, and
  # nothing it links in statically is re-exported.
  target_link_options(${name} PRIVATE -Wl,--no-undefined -Wl,--exclude-libs,ALL ${STATIC_CXX_RUNTIME})
  if(P_INSTALL)
    # The installed plug-ins' folder is inside the libraries'; the build
    # tree's beside it (cmake/Install.cmake says why both are here).
    set_target_properties(${name} PROPERTIES INSTALL_RPATH "$ORIGIN/..:$ORIGIN/../lib" BUILD_WITH_INSTALL_RPATH ON)
    install(TARGETS ${name} LIBRARY DESTINATION lib/infohost/plugins)
    # make install builds what it installs (cmake/Install.cmake)
    set_property(GLOBAL APPEND PROPERTY INFOHOST_INSTALLED_PLUGINS ${name})
  endif()
endfunction()
