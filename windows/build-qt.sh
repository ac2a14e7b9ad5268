#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds Qt 6.4.2 (Core, Gui, Widgets, Test and the Windows platform plugin, as shared DLLs) for
# 64-bit Windows with MinGW-w64, from Debian 12's own qt6-base source package, once, into a cache
# outside the build tree. A second call finds the finished cache and returns at once; an
# interrupted build continues where it stopped (ninja keeps its state in the build folder).
#
#   windows/build-qt.sh            build, or reuse, the cache; prints the install prefix last
#   VESTREL_QT_CACHE=DIR           where the cache lives (default $XDG_CACHE_HOME/vestrel)
#   JOBS=N                         parallel compile jobs (default: the number of cores)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
cache=${VESTREL_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vestrel}
prefix=$cache/qt-6.4.2-mingw64
src=$cache/qt-6.4.2-src
build=$cache/qt-6.4.2-build
jobs=${JOBS:-$(nproc)}

if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi
mkdir -p "$cache"

# The source: Debian's qt6-base 6.4.2, the same release the Linux build links. apt reads a
# sources list of our own (deb-src of the system's suite) and keeps its lists in the cache, so
# the system's apt configuration is left as it was.
if [ ! -f "$src/.unpacked" ]; then
    aptdir=$cache/apt
    mkdir -p "$aptdir/lists/partial" "$aptdir/archives/partial"
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    echo "deb-src http://deb.debian.org/debian $suite main" >"$aptdir/sources.list"
    aptopts="-o Dir::Etc::SourceList=$aptdir/sources.list -o Dir::Etc::SourceParts=/dev/null \
             -o Dir::State::Lists=$aptdir/lists -o Dir::Cache::Archives=$aptdir/archives"
    # shellcheck disable=SC2086
    apt-get $aptopts update
    rm -rf "$src.tmp" && mkdir -p "$src.tmp"
    # shellcheck disable=SC2086
    (cd "$src.tmp" && apt-get $aptopts source --download-only qt6-base=6.4.2+dfsg-10)
    tar --no-same-owner -C "$src.tmp" -xf "$src.tmp"/qt6-base_6.4.2+dfsg.orig.tar.xz
    rm -rf "$src" && mv "$src.tmp"/qtbase-everywhere-src-6.4.2 "$src"
    cp "$src.tmp"/qt6-base_6.4.2+dfsg-10.dsc "$src/debian-source.dsc"
    rm -rf "$src.tmp"
    touch "$src/.unpacked"
fi

# Qt 6.4.2's Windows platform plugin does not build without OpenGL: one function asks for the
# dynamic OpenGL loader whenever that feature is on, also when OpenGL itself is off. Asking for
# both is the fix later Qt releases carry. (Idempotent: a fixed line no longer matches.)
sed -i '/^static inline bool isSoftwareGl()/,/^}/ s/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
    "$src/src/plugins/platforms/windows/qwindowswindow.cpp"
# Likewise its DirectWrite font database, which Qt Gui builds only together with the direct2d
# plugin (off here): the platform plugin may use it only then.
sed -i 's/^#if QT_CONFIG(directwrite3)$/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' \
    "$src/src/plugins/platforms/windows/qwindowsintegration.cpp"

# Configure once; a later call after an interruption goes straight on building.
if [ ! -f "$build/build.ninja" ]; then
    mkdir -p "$build"
    cmake -G Ninja -S "$src" -B "$build" \
        -DCMAKE_TOOLCHAIN_FILE="$here/mingw64.cmake" \
        -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DQT_HOST_PATH=/usr \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
        -DQT_QMAKE_TARGET_MKSPEC=win32-g++ \
        -DBUILD_SHARED_LIBS=ON \
        -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
        -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF \
        -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF \
        -DFEATURE_system_freetype=OFF -DFEATURE_system_jpeg=OFF \
        -DFEATURE_tabletevent=OFF -DFEATURE_direct2d=OFF \
        -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF \
        -DFEATURE_vulkan=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF \
        -DFEATURE_xml=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_icu=OFF \
        -DFEATURE_zstd=OFF -DFEATURE_freetype=OFF -DFEATURE_fontconfig=OFF \
        -DFEATURE_sql=OFF -DFEATURE_testlib=ON -DFEATURE_gui=ON -DFEATURE_widgets=ON
fi

# ninja prints its progress as [done/total]; only what the three libraries, Test and the
# platform plugins need is built.
cmake --build "$build" -j "$jobs"
cmake --install "$build"
# Where the source came from, for the licence notice in the zip.
cp "$src/debian-source.dsc" "$prefix/debian-source.dsc"
cp "$src/LICENSES/LGPL-3.0-only.txt" "$prefix/LGPL-3.0-only.txt" 2>/dev/null || true
cp "$src/LICENSES/GPL-3.0-only.txt" "$prefix/GPL-3.0-only.txt" 2>/dev/null || true
touch "$prefix/.complete"
echo "$prefix"
