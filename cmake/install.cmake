# What `cmake --install` puts where (GNUInstallDirs), each file in one component:
#   rxvisa  our VISA library librxvisa.so.1 (headers under include/rxvisa, rxvisa.pc, the CMake
#           package rxvisa) and the simulator library it and the server run on
#   driver  libkprx4160_32.so.1, kprx4160.h, kprx4160.pc, the CMake package kprx4160, the
#           command-line tool rx4160 with its manual page and completion, the example
#   panel   rxpanel_32, its resource files under share/rx4160, desktop file, icon, manual page
#   server  rx4160-sim, its manual page and systemd unit
# cmake/packages.cmake makes one Debian package of each. Everything installed finds what it
# needs relative to itself, so that an installed tree (a scratch root, say) can be moved.
include(CMakePackageConfigHelpers)

set(rx_docdir ${CMAKE_INSTALL_DATADIR}/doc/rx4160)
set(rx_cmakedir ${CMAKE_INSTALL_LIBDIR}/cmake)
set(rx_pkgconfigdir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
# The prefix as seen from the pkg-config directory, so that the .pc files move with the tree.
file(RELATIVE_PATH rx_pkgconfig_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" rx_pkgconfig_to_prefix "${rx_pkgconfig_to_prefix}")

# A CMake package <name> (cmake/<name>Config.cmake.in, with <PREFIX>_LIBDIR and
# <PREFIX>_INCLUDEDIR relative to the prefix) and its pkg-config file (packaging/<name>.pc.in), in
# `component`.
function(rx_install_package name prefix component)
  set(${prefix}_LIBDIR ${CMAKE_INSTALL_LIBDIR})
  set(${prefix}_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR})
  set(out ${CMAKE_BINARY_DIR}/packaging)
  configure_package_config_file(cmake/${name}Config.cmake.in ${out}/${name}Config.cmake
    INSTALL_DESTINATION ${rx_cmakedir}/${name} PATH_VARS ${prefix}_LIBDIR ${prefix}_INCLUDEDIR)
  write_basic_package_version_file(${out}/${name}ConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
  install(FILES ${out}/${name}Config.cmake ${out}/${name}ConfigVersion.cmake
          DESTINATION ${rx_cmakedir}/${name} COMPONENT ${component})
  configure_file(packaging/${name}.pc.in ${out}/${name}.pc @ONLY)
  install(FILES ${out}/${name}.pc DESTINATION ${rx_pkgconfigdir} COMPONENT ${component})
endfunction()

# --- rxvisa -------------------------------------------------------------------------------------
set(rx_visa_headers visa/include/visa.h visa/include/visatype.h visa/include/vpptype.h)
install(TARGETS rxsim LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT rxvisa NAMELINK_SKIP)
install(TARGETS visa LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT rxvisa)
install(FILES ${rx_visa_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/rxvisa COMPONENT rxvisa)
# The CMake packages name the installed files themselves: the build targets link the simulator
# and the driver's object library, none of which is installed for building on.
rx_install_package(rxvisa RXVISA rxvisa)
install(FILES sim/README.md DESTINATION ${rx_docdir}/sim COMPONENT rxvisa)
if(RX_INSTALL_AS_SYSTEM_VISA)
  # Asked for: our VISA as the VISA of the machine, under the names programs built for a vendor
  # VISA look for (libvisa.so, <visa.h>).
  file(CREATE_LINK librxvisa.so.1 ${CMAKE_BINARY_DIR}/packaging/libvisa.so SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/libvisa.so DESTINATION ${CMAKE_INSTALL_LIBDIR}
    COMPONENT rxvisa)
  install(FILES ${rx_visa_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT rxvisa)
endif()

# --- driver -------------------------------------------------------------------------------------
# The driver links the VISA it was built against: ours, or with RX_USE_SYSTEM_VISA the vendor's.
# The package files say which, so that programs built on them link the same one.
if(RX_USE_SYSTEM_VISA)
  set(KPRX4160_VISA vendor)
  set(KPRX4160_PC_REQUIRES "")
  set(KPRX4160_PC_VISA_CFLAGS "-I${RX_SYSTEM_VISA_INCLUDE_DIR}")
  set(KPRX4160_PC_VISA_LIBS "${RX_SYSTEM_VISA_LIBRARY}")
  get_filename_component(RX_SYSTEM_VISA_LIBRARY_DIR ${RX_SYSTEM_VISA_LIBRARY} DIRECTORY)
else()
  set(KPRX4160_VISA rxvisa)
  set(KPRX4160_PC_REQUIRES "rxvisa = ${PROJECT_VERSION}")
  set(KPRX4160_PC_VISA_CFLAGS "")
  set(KPRX4160_PC_VISA_LIBS "")
endif()
install(TARGETS kprx4160_32 LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT driver)
install(FILES driver/include/kprx4160.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT driver)
rx_install_package(kprx4160 KPRX4160 driver)
install(TARGETS rx4160 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT driver)
install(FILES tools/rx4160/rx4160.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT driver)
install(FILES tools/rx4160/completion/rx4160.bash RENAME rx4160
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions COMPONENT driver)
install(FILES README.md ARCHITECTURE.md DESTINATION ${rx_docdir} COMPONENT driver)
install(FILES driver/README.md DESTINATION ${rx_docdir}/driver COMPONENT driver)
install(FILES driver/examples/kprx4160_demo.c packaging/examples/CMakeLists.txt
  DESTINATION ${rx_docdir}/examples COMPONENT driver)
install(FILES tools/README.md DESTINATION ${rx_docdir}/tools COMPONENT driver)

# --- panel --------------------------------------------------------------------------------------
# (Its resource files are installed by rxui_add_resource_files, panel/CMakeLists.txt.)
if(TARGET rxpanel_32)
  install(TARGETS rxpanel_32 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT panel)
  install(FILES panel/rxpanel_32.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT panel)
  install(FILES packaging/rxpanel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
    COMPONENT panel)
  install(FILES packaging/rxpanel.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT panel)
  install(FILES panel/README.md panel/README-operator.md DESTINATION ${rx_docdir}/panel
    COMPONENT panel)
endif()

# --- server -------------------------------------------------------------------------------------
install(TARGETS rx4160-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(FILES server/rx4160-sim.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT server)
install(FILES server/README.md DESTINATION ${rx_docdir}/server COMPONENT server)
# The unit names the program by its installed path, known only when installing (a package
# installs under another prefix than the build was configured with).
install(CODE "
  set(RX4160_SIM_PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/rx4160-sim\")
  configure_file(\"${PROJECT_SOURCE_DIR}/packaging/rx4160-sim.service.in\"
                 \"${CMAKE_BINARY_DIR}/packaging/rx4160-sim.service\" @ONLY)
  file(INSTALL \"${CMAKE_BINARY_DIR}/packaging/rx4160-sim.service\"
       DESTINATION \"\${CMAKE_INSTALL_PREFIX}/lib/systemd/system\")
" COMPONENT server)
