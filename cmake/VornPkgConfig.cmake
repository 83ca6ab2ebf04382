# Writes and installs lib/pkgconfig/vornappleseed.pc for builds that do not use CMake. The prefix
# is found from the file's own place, so the install can move. With the bundled layer the flags
# name its own include folder and library; against an installed appleseed they name the
# appleseed found at build time through the variables appleseed_includedir, appleseed_libdir and
# appleseed_dependency_cflags, which a user on another machine overrides with
# pkg-config --define-variable=appleseed_includedir=... (and so on).

file(RELATIVE_PATH VORNAPPLESEED_PC_PREFIX_FROM_PCFILEDIR
    /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" VORNAPPLESEED_PC_PREFIX_FROM_PCFILEDIR "${VORNAPPLESEED_PC_PREFIX_FROM_PCFILEDIR}")

# Boost's headers, unless they are on the compiler's own path.
set(VORNAPPLESEED_PC_CFLAGS "")
foreach(dir IN LISTS Boost_INCLUDE_DIRS)
    if(NOT dir STREQUAL "/usr/include")
        string(APPEND VORNAPPLESEED_PC_CFLAGS " -I${dir}")
    endif()
endforeach()

if(VORNAPPLESEED_USE_SYSTEM_APPLESEED)
    get_filename_component(vorn_pc_appleseed_libdir ${APPLESEED_LIBRARY} DIRECTORY)
    set(vorn_pc_dependency_cflags "")
    foreach(dir IN LISTS APPLESEED_DEPENDENCY_INCLUDE_DIRS)
        string(APPEND vorn_pc_dependency_cflags " -I${dir}")
    endforeach()
    string(STRIP "${vorn_pc_dependency_cflags}" vorn_pc_dependency_cflags)
    set(VORNAPPLESEED_PC_VARIABLES "appleseed_includedir=${APPLESEED_INCLUDE_DIR}
appleseed_libdir=${vorn_pc_appleseed_libdir}
appleseed_dependency_cflags=${vorn_pc_dependency_cflags}
")
    string(APPEND VORNAPPLESEED_PC_CFLAGS " -I\${appleseed_includedir} \${appleseed_dependency_cflags}")
    set(VORNAPPLESEED_PC_LIBS " -L\${appleseed_libdir} -lappleseed")
else()
    set(VORNAPPLESEED_PC_VARIABLES "")
    string(APPEND VORNAPPLESEED_PC_CFLAGS " -I\${prefix}/${VORNAPPLESEED_BUNDLED_APPLESEED_INCLUDE_DIR}")
    get_target_property(vorn_pc_layer_name BundledAppleseed OUTPUT_NAME)
    set(VORNAPPLESEED_PC_LIBS " -l${vorn_pc_layer_name}")
endif()

# OpenSubdiv is linked by the shared library itself: a link against it needs nothing more, a static
# one would.
set(VORNAPPLESEED_PC_LIBS_PRIVATE "")
if(VORNAPPLESEED_WITH_OPENSUBDIV)
    set(VORNAPPLESEED_PC_LIBS_PRIVATE "Libs.private: -losdCPU")
endif()

configure_file(${CMAKE_CURRENT_LIST_DIR}/vornappleseed.pc.in
    ${PROJECT_BINARY_DIR}/vornappleseed.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/vornappleseed.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
