#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, installs the plug-ins into ~/.vst3 and ~/.vst,
# and starts the standalone program when it has been built.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DTINDRAL_BUILD_TESTS=OFF
build="${TINDRAL_BUILD_DIR:-build}"
mkdir -p "$HOME/.vst3" "$HOME/.vst"
# A bundle is replaced whole, so no file of an older build stays inside it.
while IFS= read -r -d '' bundle; do
    rm -rf "$HOME/.vst3/$(basename "$bundle")"
    cp -r "$bundle" "$HOME/.vst3/"
done < <(find "$build" -path '*/VST3/*.vst3' -prune -type d -not -path '*/tests/*' -print0)
find "$build" -path '*/VST/*.so' -type f -not -path '*/tests/*' -exec cp {} "$HOME/.vst/" \;
echo "Plug-ins installed into $HOME/.vst3 and $HOME/.vst"

# Factory content goes to the user's data folder; the install-location file tells
# the programs where it is.
content="${XDG_DATA_HOME:-$HOME/.local/share}/Quellmark/Tindral"
config="${XDG_CONFIG_HOME:-$HOME/.config}/Quellmark/Tindral"
mkdir -p "$content" "$config"
python3 scripts/make-factory-samples.py "$content"
# The factory pattern presets and sampler sounds come from our generator, which writes them
# through the program's own preset objects; an older set is replaced whole. The files and
# their folders are made read-only: nothing should write over factory content, and a save
# replaces a file by renaming a new one over it, which only the folder's mode stops.
generator=$(find "$build" -type f -name 'TindralFactoryContent' -perm -u+x -not -path '*/tests/*' | head -n 1)
if [ -z "$generator" ]; then
    echo "The factory content generator was not built" >&2
    exit 1
fi
factory_folders=("$content/Presets/Patterns/Factory" "$content/Presets/Sounds/Factory")
for folder in "${factory_folders[@]}"; do
    if [ -e "$folder" ]; then
        chmod -R u+w "$folder"
        rm -rf "$folder"
    fi
done
"$generator" "$content"
find "${factory_folders[@]}" -type f -exec chmod a-w {} +
find "${factory_folders[@]}" -type d -exec chmod a-w {} +
printf '%s\n' "$content" > "$config/InstallLocation"
echo "Factory content installed into $content"
# The plug-in scanner goes beside the content; the scanner-location file tells the
# instrument where to start it from.
scanner=$(find "$build" -type f -name 'Tindral - Plugin Scanner' -perm -u+x -not -path '*/tests/*' | head -n 1)
if [ -n "$scanner" ]; then
    cp "$scanner" "$content/"
    printf '%s\n' "$content" > "$config/ScannerLocation"
    echo "Plug-in scanner installed into $content"
fi
standalone=$(find "$build" -type f -name 'Tindral' -perm -u+x -not -path '*/tests/*' | head -n 1)
if [ -n "$standalone" ]; then
    exec "$standalone"
fi
