#!/usr/bin/env bash
# Installs the Debian packages the build needs. Safe to run again: it asks dpkg first and only
# calls apt-get when something is actually missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-dev clang-format
    qt6-base-dev libgl-dev fonts-dejavu-core
    qt6-multimedia-dev fonts-liberation
    qt6-translations-l10n  # Qt's own dialogs (open, save, print) in Russian
    strace  # the save-integrity tests stop a save at each of its system calls
    python3  # tools/behaviour-snapshot
    # The Debian packages (tools/package) and their checks (packaging/tests/check-package)
    dpkg-dev file lintian appstream desktop-file-utils
    devscripts  # hardening-check
    man-db locales  # the manual pages read in C, C.UTF-8 and ru_RU.UTF-8
    libftdi1-dev
    libusb-1.0-0-dev  # the USB cable's tests stand in for libusb below the real libftdi
    libgpiod2  # the GPIO cable's tests bind the real library the program loads at run time
    libsqlite3-dev  # the programming journal
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "bootstrap: installing ${missing[*]}" >&2
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
