# Cross build for 64-bit ARM with Debian's cross compiler and the arm64 libraries of a
# multiarch system (dpkg --add-architecture arm64); the tests run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
# moc and the other code generators are the build machine's own.
set(QT_HOST_PATH /usr)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# pkg-config finds the arm64 .pc files, never the build machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
# GCC 12 optimising for aarch64 takes the copy inside `"\"" + std::string(...)` for an
# overlapping one (its bug 105329) and -Werror stops the build; the warning is off here only.
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
