# The Windows x86-64 build, cross-compiled with MinGW-w64 (cmake/MinGW-w64.cmake,
# ./build-windows.sh): everything that differs from the Linux build.

# Debian's JUCE neither bundles nor links zlib, libjpeg and libpng outside Linux: link the
# static Windows builds of them (zlib from libz-mingw-w64-dev, the others from
# scripts/build-windows-deps.sh).
set(WBM_WINDOWS_DEPS "" CACHE PATH "Prefix of the static Windows libjpeg-turbo and libpng")
if(NOT EXISTS "${WBM_WINDOWS_DEPS}/lib/libpng16.a" OR NOT EXISTS "${WBM_WINDOWS_DEPS}/lib/libjpeg.a")
    message(FATAL_ERROR "WBM_WINDOWS_DEPS must name the prefix made by scripts/build-windows-deps.sh")
endif()

add_library(WellenbildmeisterWindowsImageLibraries INTERFACE)
target_include_directories(WellenbildmeisterWindowsImageLibraries SYSTEM INTERFACE
    "${CMAKE_CURRENT_LIST_DIR}/mingw/include"
    "${WBM_WINDOWS_DEPS}/include")
target_link_libraries(WellenbildmeisterWindowsImageLibraries INTERFACE
    "${WBM_WINDOWS_DEPS}/lib/libpng16.a"
    "${WBM_WINDOWS_DEPS}/lib/libjpeg.a"
    z)
target_link_libraries(WellenbildmeisterJuce PUBLIC WellenbildmeisterWindowsImageLibraries)

# JUCE's CMake gives only the program the version block and icons; the module carries the
# same resources.
get_target_property(generatedSources Wellenbildmeister JUCE_GENERATED_SOURCES_DIRECTORY)
target_sources(Wellenbildmeister_VST3 PRIVATE "${generatedSources}/resources.rc")

# The Windows host program that the Linux test suite runs under Wine.
add_subdirectory(tests/windows/host)
