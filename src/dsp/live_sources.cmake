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

# The software board in-process, as the serial layer's device "dsp".
add_library(zelvoran_dsp_device STATIC
  dsp_device_options.cpp
  dsp_device.cpp
)
target_link_libraries(zelvoran_dsp_device PUBLIC zelvoran_dsp)
