#!/usr/bin/env bash
# Checks that a configured build uses nothing a fresh machine would lack: every include directory,
# library and library directory that its targets use (outside the source and build trees) must
# belong, by dpkg, to a package that scripts/deps.sh installs or to one that those depend on
# (recursively, without recommends or suggests, which scripts/deps.sh does not install). A path
# that does not is reported with the package that owns it, or as owned by none, and the check
# fails; so does a package name that apt does not know.
#
#   bash scripts/check-deps.sh BUILD_DIR [PACKAGE ...]
#
# The packages default to the list of scripts/deps.sh. The build is configured again, as it
# stands, with a file API query in place: that is where the paths come from.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

if (($# < 1)); then
    echo "usage: $0 BUILD_DIR [PACKAGE ...]" >&2
    exit 2
fi
build="$(cd "$1" && pwd)"
shift
if (($# > 0)); then
    packages=("$@")
else
    mapfile -t packages < <(bash "$here/scripts/deps.sh" --list)
fi

# The paths, from the file API's code model of the build as configured now.
query="$build/.cmake/api/v1/query/client-vornappleseed"
mkdir -p "$query"
touch "$query/codemodel-v2"
cmake "$build" >"$build/check-deps-configure.log" 2>&1 ||
    { cat "$build/check-deps-configure.log" >&2; exit 2; }
source_dir="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")"
compiler="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")"
list="$(mktemp)"
trap 'rm -f "$list"' EXIT
cmake -DREPLY_DIR="$build/.cmake/api/v1/reply" -DOUTPUT="$list" -P "$here/cmake/VornBuildPaths.cmake"

failed=0
mapfile -t entries <"$list"
# Library directories first: the linker searches them before its own.
search=()
for entry in "${entries[@]}"; do
    if [[ "$entry" == -L* ]]; then
        search+=("${entry#-L}")
    fi
done

# found_library <name>: where the linker finds -l<name>, or nothing.
found_library() {
    local file directory candidate
    for file in "lib$1.so" "lib$1.a"; do
        for directory in "${search[@]}"; do
            if [ -e "$directory/$file" ]; then
                realpath -s "$directory/$file"
                return
            fi
        done
        candidate="$("$compiler" -print-file-name="$file")"
        if [[ "$candidate" == /* ]]; then
            realpath -s "$candidate"
            return
        fi
    done
}

paths=()
declare -A seen=()
for path in "${entries[@]}"; do
    case "$path" in
        "") continue ;;
        -L*) path="${path#-L}" ;;
        -l*)
            found="$(found_library "${path#-l}")"
            if [ -z "$found" ]; then
                echo "  $path: no library of that name on the linker's search path"
                failed=1
                continue
            fi
            path="$found"
            ;;
    esac
    case "$path" in
        "$source_dir" | "$source_dir"/* | "$build" | "$build"/*) continue ;;
    esac
    if [ -z "${seen[$path]:-}" ]; then
        seen["$path"]=1
        paths+=("$path")
    fi
done

# Packages that the list installs, directly or through what they depend on; architecture
# qualifiers and the brackets of virtual packages dropped.
declare -A provided=()
while IFS= read -r package; do
    package="${package#<}"
    package="${package%>}"
    provided["${package%%:*}"]=1
done < <(apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances "${packages[@]}" | grep -v '^ ')

# Every package asked for must be one that apt knows: apt passes over a name it cannot find, so a
# misspelt name would install nothing and provide nothing, unnoticed.
unknown=()
for package in "${packages[@]}"; do
    if [ -z "${provided[${package%%:*}]:-}" ]; then
        echo "  $package: no package of that name is known to apt"
        unknown+=("$package")
    fi
done

# The packages that own a path, comma-separated, or nothing. Debian merges /lib into /usr/lib, and
# dpkg knows a file by the name its package ships it under: both spellings are asked, and the
# path with its links resolved.
owners() {
    local path="$1" alternatives=("$1") line
    case "$path" in
        /usr/lib/* | /usr/bin/* | /usr/sbin/*) alternatives+=("${path#/usr}") ;;
        /lib/* | /lib64/* | /bin/* | /sbin/*) alternatives+=("/usr$path") ;;
    esac
    alternatives+=("$(realpath -m "$path")")
    for alternative in "${alternatives[@]}"; do
        while IFS= read -r line; do
            case "$line" in
                diversion\ *) ;;
                *": $alternative") echo "${line%: "$alternative"}" && return ;;
            esac
        done < <(dpkg-query -S "$alternative" 2>/dev/null)
    done
}

for path in "${paths[@]}"; do
    owned="$(owners "$path")"
    if [ -z "$owned" ]; then
        echo "  $path: belongs to no Debian package"
        failed=1
        continue
    fi
    ok=0
    names=()
    IFS=',' read -ra owning <<<"$owned"
    for package in "${owning[@]}"; do
        package="${package# }"
        package="${package%%:*}"
        names+=("$package")
        if [ -n "${provided[$package]:-}" ]; then
            ok=1
        fi
    done
    if ((ok == 0)); then
        echo "  $path: from ${names[*]}, which scripts/deps.sh does not install"
        failed=1
    fi
done

if ((${#unknown[@]} > 0)); then
    echo "Build dependencies: apt knows no package ${unknown[*]}; correct the name in" \
        "scripts/deps.sh (or, for a package list that is out of date, run apt-get update)."
fi
if ((failed)); then
    echo "Build dependencies: the paths above would be missing on a fresh machine;" \
        "add their packages to scripts/deps.sh."
fi
if ((failed || ${#unknown[@]} > 0)); then
    exit 1
fi
echo "Build dependencies: ${#paths[@]} paths, all from packages that scripts/deps.sh installs."
