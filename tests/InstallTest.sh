#!/usr/bin/env bash
# ./vek install, ./vek uninstall and the Debian package, run against a temporary HOME, a temporary
# prefix and a temporary package folder, never the real ~/.vst3 or /usr.
#   InstallTest.sh user|system|package <build folder> <version> <built VST3 bundle>...
set -uo pipefail

case_name=$1 build=$(realpath "$2") version=$3
shift 3
bundles=("$@")
vek="$(dirname "$0")/../vek"
# ./vek works in the build folder under test (a sanitized build lives beside the default one).
export VEK_BUILD_DIR=$build
host="$build/tools/vek-host"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Failures are kept in a file, since some are found inside command substitutions.
fail() {
    echo "FAILED: $*" | tee -a "$scratch/failures" >&2
}

expect_line() { # <output> <fixed line>
    grep -q -x -F -- "$2" <<<"$1" || fail "no line \"$2\" in:"$'\n'"$1"
}

# Every file and folder under a folder, relative to it.
listing() {
    (cd "$1" && find . | LC_ALL=C sort)
}

# The LV2 bundle built beside a VST3 bundle: .../VST3/Vek X.vst3 -> .../LV2/Vek X.lv2.
lv2_of() {
    local stem
    stem=$(basename "$1" .vst3)
    echo "$(dirname "$(dirname "$1")")/LV2/$stem.lv2"
}

# What a host sees of a bundle; a bundle that does not load fails the test.
identity() {
    local info
    info=$("$1" info "$2") && grep -q '"name": "Vek ' <<<"$info" || fail "$1 info $2 failed: $info"
    echo "$info"
}

# The built bundles' identities, taken before any install, with a HOME of no plug-ins: an LV2 host
# loads a plug-in from the standard folders first.
declare -A built_identity
for built in "${bundles[@]}"; do
    built_identity[$built]=$(HOME="$scratch" identity "$host" "$built")
    built_identity[$(lv2_of "$built")]=$(HOME="$scratch" identity "$host" "$(lv2_of "$built")")
done

# The installed bundles hold the built files byte for byte, and a host sees the same identity.
check_installed() { # <vst3 folder> <lv2 folder> [<vek-host>]
    local built name installed_host=${3:-$host}
    for built in "${bundles[@]}"; do
        name=$(basename "$built" .vst3)
        diff -r "$built" "$1/$name.vst3" >/dev/null || fail "$1/$name.vst3 differs from the built bundle"
        diff -r "$(lv2_of "$built")" "$2/$name.lv2" >/dev/null || fail "$2/$name.lv2 differs from the built bundle"
        [ "$(identity "$installed_host" "$1/$name.vst3")" = "${built_identity[$built]}" ] || fail "another identity in $1/$name.vst3"
        [ "$(identity "$installed_host" "$2/$name.lv2")" = "${built_identity[$(lv2_of "$built")]}" ] || fail "another identity in $2/$name.lv2"
    done
}

# Every module of the build with the given status, and the summary line.
expect_statuses() { # <output> <status> <vst3 folder> <lv2 folder>
    local built name
    for built in "${bundles[@]}"; do
        name=$(basename "$built" .vst3)
        expect_line "$1" "$(printf '%-9s %s' "$2" "$3/$name.vst3")"
        expect_line "$1" "$(printf '%-9s %s' "$2" "$4/$name.lv2")"
    done
}

# For the current user: ~/.vst3 already holds another vendor's plug-in, ~/.lv2 does not exist yet.
user_case() {
    export HOME="$scratch/home with space"
    unset XDG_DATA_HOME
    mkdir -p "$HOME/.vst3/Other.vst3"
    echo other >"$HOME/.vst3/Other.vst3/other.so"
    local before output manifest
    before=$(listing "$HOME")
    manifest="$HOME/.local/share/vek/install-manifest"

    output=$("$vek" install) || fail "first install: $output"
    expect_statuses "$output" installed "$HOME/.vst3" "$HOME/.lv2"
    expect_line "$output" "$((2 * ${#bundles[@]})) installed, 0 updated, 0 unchanged (manifest $manifest)"
    check_installed "$HOME/.vst3" "$HOME/.lv2"
    [ "$(ls "$HOME/.vst3" | wc -l)" -eq $((${#bundles[@]} + 1)) ] || fail "unexpected bundles in ~/.vst3: $(ls "$HOME/.vst3")"
    cp "$manifest" "$scratch/first-manifest"
    # The installed LV2 copy now stands in for the built bundle in any LV2 host; vek-host says so.
    local note
    note=$("$host" info "$(lv2_of "${bundles[0]}")" 2>&1 >/dev/null)
    [[ $note == *"is also installed in a standard LV2 folder"* ]] || fail "no word of the installed copy: $note"

    output=$("$vek" install) || fail "second install: $output"
    expect_statuses "$output" unchanged "$HOME/.vst3" "$HOME/.lv2"
    expect_line "$output" "nothing new: all $((2 * ${#bundles[@]})) already installed and unchanged (manifest $manifest)"
    cmp -s "$manifest" "$scratch/first-manifest" || fail "the second install changed the manifest"

    # A damaged file is put right, and only its bundle reports it.
    local name
    name=$(basename "${bundles[0]}" .vst3)
    echo damage >>"$HOME/.lv2/$name.lv2/manifest.ttl"
    output=$("$vek" install) || fail "repairing install: $output"
    expect_line "$output" "$(printf '%-9s %s' updated "$HOME/.lv2/$name.lv2")"
    expect_line "$output" "0 installed, 1 updated, $((2 * ${#bundles[@]} - 1)) unchanged (manifest $manifest)"
    check_installed "$HOME/.vst3" "$HOME/.lv2"

    # A foreign bundle dropped next to ours survives, and so does the folder that holds it.
    mkdir "$HOME/.lv2/Foreign.lv2"
    echo foreign >"$HOME/.lv2/Foreign.lv2/manifest.ttl"
    output=$("$vek" uninstall) || fail "uninstall: $output"
    expect_line "$output" "$(printf '%-9s %s' removed "$HOME/.vst3/$name.vst3")"
    expect_line "$output" "$(printf '%-9s %s' kept "$HOME/.lv2"): it holds files that were not installed from here"
    [ "$(cat "$HOME/.lv2/Foreign.lv2/manifest.ttl")" = foreign ] || fail "the foreign bundle did not survive"
    rm -r "$HOME/.lv2"
    [ "$(listing "$HOME")" = "$before" ] || fail "HOME after uninstall:"$'\n'"$(listing "$HOME")"$'\n'"before install:"$'\n'"$before"

    output=$("$vek" uninstall) || fail "second uninstall: $output"
    expect_line "$output" "nothing to uninstall: no manifest at $manifest"
}

# Into an empty prefix, with vek-host; uninstall leaves the prefix empty again.
system_case() {
    export HOME="$scratch/home"
    mkdir -p "$HOME"
    local prefix="$scratch/prefix" output
    mkdir "$prefix"
    output=$("$vek" install --system --prefix "$prefix") || fail "system install: $output"
    expect_statuses "$output" installed "$prefix/lib/vst3" "$prefix/lib/lv2"
    expect_line "$output" "$(printf '%-9s %s' installed "$prefix/bin/vek-host")"
    check_installed "$prefix/lib/vst3" "$prefix/lib/lv2" "$prefix/bin/vek-host"
    [ "$(listing "$HOME")" = "." ] || fail "a system install wrote into HOME: $(listing "$HOME")"

    output=$("$vek" uninstall --system --prefix "$prefix") || fail "system uninstall: $output"
    expect_line "$output" "$(printf '%-9s %s' removed "$prefix/bin/vek-host")"
    [ "$(listing "$prefix")" = "." ] || fail "the prefix after uninstall:"$'\n'"$(listing "$prefix")"
}

# The package is built from the build's installed files and lists exactly them under /usr.
package_case() {
    local deb="$scratch/vek-suite_${version}_amd64.deb" expected=() built name file
    cpack --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 || fail "cpack: $(cat "$scratch/cpack.log")"
    [ -f "$deb" ] || { fail "no $deb: $(ls "$scratch")"; return; }
    for built in "${bundles[@]}"; do
        name=$(basename "$built" .vst3)
        while IFS= read -r file; do expected+=("./usr/lib/vst3/$name.vst3/$file"); done < <(cd "$built" && find . -type f | cut -c3-)
        while IFS= read -r file; do expected+=("./usr/lib/lv2/$name.lv2/$file"); done < <(cd "$(lv2_of "$built")" && find . -type f | cut -c3-)
    done
    expected+=(./usr/bin/vek-host)
    local listed
    listed=$(dpkg-deb -c "$deb" | grep -v '^d' | sed -E 's/^([^ ]+ +){5}//' | LC_ALL=C sort)
    [ "$listed" = "$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)" ] || fail "the package lists:"$'\n'"$listed"
    [ "$(dpkg-deb -f "$deb" Package)" = vek-suite ] || fail "package name $(dpkg-deb -f "$deb" Package)"
    [ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "version $(dpkg-deb -f "$deb" Version)"
    [ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "architecture $(dpkg-deb -f "$deb" Architecture)"
    [ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
    # Computed from the shared libraries the binaries link, not written by hand.
    local depends names
    depends=$(dpkg-deb -f "$deb" Depends)
    names=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
    for library in libc6 libfreetype6 libx11-6 libstdc++6; do
        grep -q -x -F "$library" <<<"$names" || fail "Depends lacks $library: $depends"
    done
}

"${case_name}_case"
[ ! -s "$scratch/failures" ] && echo "passed: $case_name" || exit 1
