#!/bin/sh
# Installed as .tools/bin/pandoc: starts the unpacked Pandoc with its own C library and data.
root="$(dirname "$(readlink -f "$0")")/../pandoc/usr"
libraries="$root/lib/$(uname -m)-linux-gnu"
export pandoc_datadir="$root/share/pandoc"
exec "$libraries"/ld-linux-*.so.? --library-path "$libraries" "$root/bin/pandoc" "$@"
