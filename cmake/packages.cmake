# Debian packages of the install components (cmake/install.cmake), made by `cpack` in the
# build tree:
#   rxvisa      our VISA library and the simulator library under it
#   kprx4160    the driver with its headers and package files, the command-line tool
#   rxpanel     the front panel with its resources, desktop file and icon
#   rx4160-sim  the simulator server with its systemd unit (not enabled on installation)
# The packages install under /usr. They carry no maintainer scripts, so that installing and
# removing them touches only their own files.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rx4160)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "RX4160A project contributors")
set(CPACK_PACKAGE_CONTACT "RX4160A project contributors")
# Installed into a staging DESTDIR, so that the install scripts see the final prefix (the
# systemd unit names the program by it).
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(rx_runtime_depends "libc6, libstdc++6, libgcc-s1")

set(CPACK_COMPONENTS_ALL rxvisa driver server)
set(CPACK_DEBIAN_RXVISA_PACKAGE_NAME rxvisa)
string(CONCAT CPACK_COMPONENT_RXVISA_DESCRIPTION
  "VISA library of the RX4160A project (librxvisa.so.1)\n"
  "A VISA-compatible I/O library with a simulated VXI system (an RX4160A multimeter and a\n"
  "slot-0 controller), SOCKET and VXI-11 resources. It installs as librxvisa beside any vendor\n"
  "VISA, with its headers under /usr/include/rxvisa.")
set(CPACK_DEBIAN_RXVISA_PACKAGE_DEPENDS "${rx_runtime_depends}")

set(CPACK_DEBIAN_DRIVER_PACKAGE_NAME kprx4160)
string(CONCAT CPACK_COMPONENT_DRIVER_DESCRIPTION
  "Instrument driver of the RX4160A VXI multimeter\n"
  "libkprx4160_32.so.1 and kprx4160.h, with pkg-config and CMake package files, the rx4160\n"
  "command-line tool and the example program.")
set(CPACK_DEBIAN_DRIVER_PACKAGE_DEPENDS "${rx_runtime_depends}")

set(CPACK_DEBIAN_SERVER_PACKAGE_NAME rx4160-sim)
string(CONCAT CPACK_COMPONENT_SERVER_DESCRIPTION
  "Simulated RX4160A VXI system on the network\n"
  "rx4160-sim serves the simulated instruments over raw SCPI sockets and VXI-11, on loopback\n"
  "by default; a systemd unit runs it (systemctl enable --now rx4160-sim).")
# librxsim, which the server runs on, comes with our VISA.
set(CPACK_COMPONENT_SERVER_DEPENDS rxvisa)
set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "${rx_runtime_depends}")

if(TARGET rxpanel_32)
  list(APPEND CPACK_COMPONENTS_ALL panel)
  set(CPACK_DEBIAN_PANEL_PACKAGE_NAME rxpanel)
  string(CONCAT CPACK_COMPONENT_PANEL_DESCRIPTION
    "Soft front panel of the RX4160A VXI multimeter\n"
    "rxpanel_32, a Qt 6 program that opens multimeters, shows and changes every setting, takes\n"
    "readings and calibrates.")
  set(CPACK_DEBIAN_PANEL_PACKAGE_DEPENDS
    "${rx_runtime_depends}, libqt6core6, libqt6gui6, libqt6widgets6")
endif()

# On our VISA the driver and the panel need it; on a vendor VISA they need the vendor's, which
# is no Debian package.
if(NOT RX_USE_SYSTEM_VISA)
  set(CPACK_COMPONENT_DRIVER_DEPENDS rxvisa)
  set(CPACK_COMPONENT_PANEL_DEPENDS rxvisa)
endif()

include(CPack)
