# shellcheck shell=bash
# Sourced by every script: fails early, moves to the repository's root and puts the tools that
# scripts/setup unpacked on PATH.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/../.."
TOOLS="$PWD/.tools"
export PATH="$TOOLS/bin:$PWD/node_modules/.bin:$PATH"

say() { printf '\033[1m%s\033[0m\n' "$*" >&2; }

# Configures when needed, then builds the given target.
build() {
  [[ -f build/build.ninja ]] || cmake --preset default
  cmake --build build --target "$1"
}
