#!/usr/bin/env bash
# Installs everything the build and the tests need on Debian 12 (uses sudo when not root).
# Packages named as arguments are installed too (scripts/tsan.sh adds its compiler).
set -euo pipefail
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

packages=(
    build-essential cmake ninja-build ccache pkg-config git python3
    juce-modules-source fst-dev
    libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libgl-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libgtest-dev googletest libbenchmark-dev libmp3lame-dev
    fonts-roboto-unhinted fonts-lato fonts-noto-core fonts-urw-base35 fonts-jetbrains-mono
    xvfb xauth xsettingsd imagemagick xdotool xtrace openbox x11-utils
    dpf-plugins-vst jackd2 ardour valgrind
    "$@"
)

# Two of the project's commands started at once (the tests and the thread check, say)
# install one after the other: the second waits here, then finds what is still missing.
lock="${TMPDIR:-/tmp}/tindral-install-deps.lock"
exec 9> "$lock"
flock 9

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
    $SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi
