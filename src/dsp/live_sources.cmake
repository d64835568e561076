# The software board's live sources: a sound card through PortAudio or a sound server's
# source through libpulse, UTC from a serial GPS (through the serial layer) or from gpsd
# (libgps).
find_package(PkgConfig REQUIRED)
pkg_check_modules(PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)
pkg_check_modules(LIBPULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(LIBGPS REQUIRED IMPORTED_TARGET libgps)
find_package(Threads REQUIRED)

add_library(zelvoran_dsp_live STATIC
  nmea_sentence.cpp
  edge_labels.cpp
  nmea_utc.cpp
  gpsd_utc.cpp
  portaudio_stream.cpp
  server_source.cpp
  capture_device.cpp
  live_sources.cpp
)
target_link_libraries(zelvoran_dsp_live PUBLIC zelvoran_platform PkgConfig::PORTAUDIO PkgConfig::LIBPULSE PkgConfig::LIBGPS
  Threads::Threads)
target_link_libraries(zelvoran_dsp PUBLIC zelvoran_dsp_live)

# A board's engine on a thread of its own behind the serial layer, for every kind of software
# board.
add_library(zelvoran_engine_device STATIC engine_device.cpp play_clock.cpp)
target_link_libraries(zelvoran_engine_device PUBLIC zelvoran_board zelvoran_platform Qt6::Core
  Threads::Threads)

# The software board in-process, as the serial layer's device "dsp".
add_library(zelvoran_dsp_device STATIC
  dsp_device_options.cpp
  dsp_device.cpp
)
target_link_libraries(zelvoran_dsp_device PUBLIC zelvoran_dsp zelvoran_engine_device)

# The same as a module the receiver loads when an entry names "dsp", beside the programs in a
# build and in lib/zelvoran/ installed. Its copies of the receiver's lower layers stay its own:
# only the module's table is exported, and its calls bind inside it.
add_library(zelvoran-dsp-device MODULE dsp_device_module.cpp)
set_target_properties(zelvoran-dsp-device PROPERTIES PREFIX ""
  LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
  CXX_VISIBILITY_PRESET hidden)
target_link_libraries(zelvoran-dsp-device PRIVATE zelvoran_dsp_device)
target_link_options(zelvoran-dsp-device PRIVATE -Wl,--exclude-libs,ALL -Wl,-Bsymbolic
  -Wl,--no-undefined)
install(TARGETS zelvoran-dsp-device LIBRARY DESTINATION lib/zelvoran)
