#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and `make run` need.
# Safe to run again: does nothing when every package is present.
set -e
pkgs=(make g++ cmake g++-mingw-w64-i686 g++-mingw-w64-i686-win32 wine wine32:i386 wine64 xvfb xauth x11-utils xdotool
      imagemagick icoutils googletest python3 python3-pytest
      libsqlite3-dev libsodium-dev sqlite3 postgresql libpq-dev iproute2 binutils-mingw-w64-i686
      libz-mingw-w64-dev zip qstat ccache clang clang-format libclang-rt-dev zlib1g-dev nsis
      libssl-dev openssl
      # 32-bit native builds of the fuzz harnesses (the i386 sanitizer and
      # libFuzzer runtimes come with libclang-rt-dev)
      g++-multilib zlib1g-dev:i386 libsqlite3-dev:i386 libsodium-dev:i386 libssl-dev:i386
      libpq5:i386)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=; [ "$(id -u)" -ne 0 ] && sudo=sudo
echo "Installing: ${missing[*]}"
dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
