#!/bin/sh
# Fails when a run path of the build tree's program, libraries or plug-ins
# has an empty entry: the loader reads one as the current folder, so a
# libc.so.6 in whatever folder a test or the demo runs from would load.
# Usage: run_paths.sh BUILD
set -eu
build=$1
found=0
for file in "$build"/libexec/infohost "$build"/lib/*.so "$build"/plugins/*.so; do
    [ -f "$file" ] || continue
    found=1
    paths=$(readelf -d "$file" | sed -n 's/.*(R\(UN\)*PATH).*\[\(.*\)\]/\2/p')
    [ -z "$paths" ] && continue
    case ":$paths:" in
        *::*) echo "$file: the run path '$paths' has an empty entry" >&2; exit 1 ;;
    esac
done
[ "$found" = 1 ] || { echo "nothing built in $build" >&2; exit 1; }
