#!/usr/bin/env bash
# Puts staged files in place and keeps a manifest of them, so that removal takes away exactly what
# was installed and the folders the installs created, and nothing else.
#   install-files.sh copy <manifest> <staged folder> <destination> [<staged folder> <destination>]...
#       copies every entry of each staged folder (a bundle or a program) into its destination
#   install-files.sh remove <manifest>
# Manifest lines: "item <path>" (a bundle or program, for the report), "file <path>" and "dir <path>"
# (a folder that did not exist before). A second copy adds to the manifest of the first.
set -euo pipefail

entries=()

# Creates a folder and its missing parents, recording each one created.
make_folder() {
    local folder=$1 missing=()
    while [ ! -d "$folder" ]; do
        missing=("$folder" "${missing[@]}")
        folder=$(dirname "$folder")
    done
    for folder in "${missing[@]}"; do
        mkdir "$folder"
        entries+=("dir $folder")
    done
}

# Copies one file unless the destination already holds the same bytes; the new file replaces the
# old one by a rename, so a host that has the old library loaded keeps a valid mapping.
# Returns 0 when it copied.
copy_file() {
    local source=$1 target=$2
    entries+=("file $target")
    if [ -f "$target" ] && cmp -s "$source" "$target"; then
        return 1
    fi
    make_folder "$(dirname "$target")"
    cp --preserve=mode "$source" "$target.vek-new"
    mv -f "$target.vek-new" "$target"
}

# Copies a bundle folder or a program and prints what happened to it.
copy_item() {
    local source=$1 target=$2 status=unchanged path
    [ -e "$target" ] || status=installed
    entries+=("item $target")
    if [ -d "$source" ]; then
        while IFS= read -r -d '' path; do
            make_folder "$target${path#"$source"}"
        done < <(find "$source" -type d -print0 | sort -z)
        while IFS= read -r -d '' path; do
            if copy_file "$path" "$target${path#"$source"}" && [ "$status" = unchanged ]; then
                status=updated
            fi
        done < <(find "$source" -type f -print0 | sort -z)
    elif copy_file "$source" "$target" && [ "$status" = unchanged ]; then
        status=updated
    fi
    printf '%-9s %s\n' "$status" "$target"
    counts[$status]=$((counts[$status] + 1))
}

copy() {
    local manifest=$1 source target item
    shift
    declare -A counts=([installed]=0 [updated]=0 [unchanged]=0)
    make_folder "$(dirname "$manifest")"
    while [ $# -ge 2 ]; do
        source=$1 target=$2
        shift 2
        [ -d "$source" ] || continue
        while IFS= read -r -d '' item; do
            copy_item "$item" "$target/$(basename "$item")"
        done < <(find "$source" -mindepth 1 -maxdepth 1 -print0 | sort -z)
    done
    entries+=("file $manifest")
    # The earlier manifest first, so that folders keep the order they were created in.
    { [ -f "$manifest" ] && cat "$manifest"; printf '%s\n' "${entries[@]}"; } | awk '!seen[$0]++' >"$manifest.vek-new"
    mv -f "$manifest.vek-new" "$manifest"
    if [ $((counts[installed] + counts[updated])) -eq 0 ]; then
        echo "nothing new: all ${counts[unchanged]} already installed and unchanged (manifest $manifest)"
    else
        echo "${counts[installed]} installed, ${counts[updated]} updated, ${counts[unchanged]} unchanged (manifest $manifest)"
    fi
}

remove() {
    local manifest=$1 path items files folders removedFiles=0 removedFolders=0
    if [ ! -f "$manifest" ]; then
        echo "nothing to uninstall: no manifest at $manifest"
        return
    fi
    mapfile -t items < <(sed -n 's/^item //p' "$manifest")
    mapfile -t files < <(sed -n 's/^file //p' "$manifest")
    # Deepest folders first: a path sorts after the folder that holds it.
    mapfile -t folders < <(sed -n 's/^dir //p' "$manifest" | LC_ALL=C sort -r)
    for path in "${items[@]}"; do
        [ -e "$path" ] && echo "removed   $path"
    done
    for path in "${files[@]}"; do
        if [ -f "$path" ]; then
            rm -f "$path"
            removedFiles=$((removedFiles + 1))
        fi
    done
    for path in "${folders[@]}"; do
        [ -d "$path" ] || continue
        if rmdir "$path" 2>/dev/null; then
            removedFolders=$((removedFolders + 1))
        else
            echo "kept      $path: it holds files that were not installed from here"
        fi
    done
    echo "$removedFiles files and $removedFolders folders removed (manifest $manifest)"
}

case "${1:-}" in
    copy) [ $# -ge 4 ] && [ $(($# % 2)) -eq 0 ] || { echo "usage: install-files.sh copy <manifest> (<staged folder> <destination>)..." >&2; exit 2; }
          copy "${@:2}" ;;
    remove) [ $# -eq 2 ] || { echo "usage: install-files.sh remove <manifest>" >&2; exit 2; }
            remove "$2" ;;
    *) echo "usage: install-files.sh copy <manifest> (<staged folder> <destination>)... | remove <manifest>" >&2; exit 2 ;;
esac
