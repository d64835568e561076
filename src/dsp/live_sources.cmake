# The software board's live sources: a sound card through PortAudio, UTC from a serial GPS
# (through the serial layer) or from gpsd (libgps).
find_package(PkgConfig REQUIRED)
pkg_check_modules(PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)
pkg_check_modules(LIBGPS REQUIRED IMPORTED_TARGET libgps)
find_package(Threads REQUIRED)

add_library(zelvoran_dsp_live STATIC
  dsp/nmea_sentence.cpp
  dsp/edge_labels.cpp
  dsp/nmea_utc.cpp
  dsp/gpsd_utc.cpp
  dsp/capture_device.cpp
  dsp/live_sources.cpp
)
target_link_libraries(zelvoran_dsp_live PUBLIC zelvoran_core PkgConfig::PORTAUDIO PkgConfig::LIBGPS
  Threads::Threads)
target_link_libraries(zelvoran_dsp PUBLIC zelvoran_dsp_live)

# The software board in-process, as the serial layer's device "dsp".
add_library(zelvoran_dsp_device STATIC
  dsp/dsp_device_options.cpp
  dsp/dsp_device.cpp
)
target_link_libraries(zelvoran_dsp_device PUBLIC zelvoran_dsp)
