# What `cmake --install` puts under a prefix, and the Debian packages that
# `cpack -G DEB` makes of the same files: the command (component command),
# the shared libraries (runtime), and the headers, archives, namelinks,
# pkg-config files and CMake package that programs are built with (dev).
# Both ways of finding the libraries work from wherever the tree is moved.
#
# Neither builds: they take what the build directory holds, and the target
# `installable` builds just that (scripts/run.sh does), not the tests and
# the rest of `all`.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(installable zo zuk)
if(TARVO_SHARED_LIBS)
  list(APPEND installable zo_shared zuk_shared)
endif()
if(TARGET tarvo)
  list(APPEND installable tarvo)
endif()
add_custom_target(installable DEPENDS ${installable})

if(TARGET tarvo)
  install(TARGETS tarvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT command)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/include/zo.h ${PROJECT_SOURCE_DIR}/include/zuk.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

set(ZUK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zuk)
install(TARGETS zo zuk EXPORT zuk-static ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
# zuk::zo and zuk::zuk name the libraries that were built, as CMake's own
# BUILD_SHARED_LIBS has it: without the shared libraries they stand for the
# archives, so that a consumer links zuk::zuk whatever the tree holds.
#
# The config names the targets files of its own kind only: an install of
# the other kind into the same prefix leaves its files there, and those of
# the shared libraries define zuk::zo and zuk::zuk as well.
if(TARVO_SHARED_LIBS)
  set(ZUK_CONFIG_DEFAULT_KIND "shared libraries")
  set(ZUK_CONFIG_SHARED_TARGETS "include(\"\${CMAKE_CURRENT_LIST_DIR}/zuk-shared-targets.cmake\")\n")
else()
  set(ZUK_CONFIG_DEFAULT_KIND "archives, as no shared libraries were built")
  set(ZUK_CONFIG_SHARED_TARGETS "")
  foreach(lib zo zuk)
    add_library(${lib}_default INTERFACE)
    set_target_properties(${lib}_default PROPERTIES EXPORT_NAME ${lib})
    target_link_libraries(${lib}_default INTERFACE ${lib})
  endforeach()
  install(TARGETS zo_default zuk_default EXPORT zuk-static COMPONENT dev)
endif()
install(EXPORT zuk-static NAMESPACE zuk:: FILE zuk-static-targets.cmake
  DESTINATION ${ZUK_CMAKE_DIR} COMPONENT dev)
if(TARVO_SHARED_LIBS)
  install(TARGETS zo_shared zuk_shared EXPORT zuk-shared
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev)
  install(EXPORT zuk-shared NAMESPACE zuk:: FILE zuk-shared-targets.cmake
    DESTINATION ${ZUK_CMAKE_DIR} COMPONENT dev)
else()
  # An earlier install of the shared libraries leaves their link names
  # (lib<name>.so -> lib<name>.so.<major>) beside the archives, and a link
  # by name (-lzuk, as zuk.pc has it) takes the shared library then. The
  # link names go; the shared libraries stay for the programs linked with
  # them.
  install(CODE "
    foreach(lib zo zuk)
      set(namelink \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/lib\${lib}.so\")
      if(IS_SYMLINK \"\${namelink}\")
        file(READ_SYMLINK \"\${namelink}\" target)
        if(target MATCHES \"^lib\${lib}\\\\.so\\\\.[0-9]+$\")
          message(STATUS \"Removing: \${namelink}\")
          file(REMOVE \"\${namelink}\")
        endif()
      endif()
    endforeach()
  " COMPONENT dev)
endif()

include(CMakePackageConfigHelpers)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/zuk-config.cmake.in
  ${PROJECT_BINARY_DIR}/install/zuk-config.cmake INSTALL_DESTINATION ${ZUK_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/install/zuk-config-version.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/install/zuk-config.cmake ${PROJECT_BINARY_DIR}/install/zuk-config-version.cmake
  DESTINATION ${ZUK_CMAKE_DIR} COMPONENT dev)

# The pkg-config files: installed under /usr (by the Debian packages) they
# name /usr; anywhere else they find the prefix from their own place, so
# that the tree can be moved.
foreach(dir CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR)
  if(IS_ABSOLUTE ${${dir}})
    message(FATAL_ERROR "${dir} must be relative to the prefix: the installed tree can be moved")
  endif()
endforeach()
list(TRANSFORM CMAKE_DL_LIBS PREPEND -l OUTPUT_VARIABLE PC_DL_LIBS)
file(RELATIVE_PATH pc_up /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" pc_up ${pc_up})
# The templates name what the archives need in the private fields, which
# only a static link reads (pkg-config --static): a shared library brings
# its own. A tree of archives alone makes every link a static one, so there
# the private fields join the public ones.
foreach(pc zo zuk)
  set(template ${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template})
  file(READ ${template} text)
  if(NOT TARVO_SHARED_LIBS)
    foreach(field Requires Libs)
      if(text MATCHES "\n${field}\\.private: ([^\n]*)")
        set(private_line "${CMAKE_MATCH_0}")
        set(private "${CMAKE_MATCH_1}")
        if(text MATCHES "\n${field}: [^\n]*")
          string(REPLACE "${CMAKE_MATCH_0}" "${CMAKE_MATCH_0} ${private}" text "${text}")
          string(REPLACE "${private_line}" "" text "${text}")
        else()
          string(REPLACE "${private_line}" "\n${field}: ${private}" text "${text}")
        endif()
      endif()
    endforeach()
  endif()
  foreach(variant usr moved)
    if(variant STREQUAL usr)
      set(PC_PREFIX /usr)
    else()
      set(PC_PREFIX "\${pcfiledir}/${pc_up}")
    endif()
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/install/${variant}/${pc}.pc CONTENT "${text}" @ONLY)
  endforeach()
endforeach()
install(CODE "
  set(variant moved)
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(variant usr)
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\" TYPE FILE
    FILES \"${PROJECT_BINARY_DIR}/install/\${variant}/zo.pc\" \"${PROJECT_BINARY_DIR}/install/\${variant}/zuk.pc\")
" COMPONENT dev)

# Debian packages: the package dependencies of the command and the runtime
# libraries come from their binaries (dpkg-shlibdeps); the development
# package needs what a static link and the pkg-config files name.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "tarvo developers <tarvo-dev@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL command dev)
if(TARVO_SHARED_LIBS)
  list(APPEND CPACK_COMPONENTS_ALL runtime)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_COMMAND_PACKAGE_NAME tarvo)
set(CPACK_DEBIAN_COMMAND_PACKAGE_SECTION utils)
# The analytics and application-center clients open libcurl when used.
set(CPACK_DEBIAN_COMMAND_PACKAGE_RECOMMENDS libcurl4)
set(CPACK_COMPONENT_COMMAND_DESCRIPTION "job-status command of the ZOR batch workload scheduler
tarvo lists the batch jobs of a ZOR cluster: it reads zor.conf (found
through ZOR_ENVDIR, else in /etc), asks the load-information daemon for
the master host and prints the master batch daemon's job records.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libzuk${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "ZOR base and batch client libraries
The shared libraries libzo (configuration, host naming, messaging, the
load-information client) and libzuk (the master batch daemon's client:
job queries, submission, event logs, configuration readers).")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libzuk-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
  "libzuk${PROJECT_VERSION_MAJOR} (= ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}), libtirpc-dev, libnsl-dev, libcjson-dev")
set(CPACK_COMPONENT_DEV_DESCRIPTION "ZOR client libraries: development files
The headers zo.h and zuk.h, the static archives, the pkg-config files
zo.pc and zuk.pc and the CMake package zuk (targets zuk::zo, zuk::zuk,
zuk::zo_static, zuk::zuk_static).")

include(CPack)
