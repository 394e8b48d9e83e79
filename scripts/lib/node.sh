# shellcheck shell=bash
# Node and the npm libraries.

NODE_VERSION=20.20.2

node_is_recent() {
  command -v node >/dev/null &&
    dpkg --compare-versions "$(node -p process.versions.node)" ge 20.19
}

# Debian 12's own Node is too old, but its npm can fetch a newer one.
ensure_node() {
  command -v npm >/dev/null || install_packages npm
  node_is_recent && return
  say "Unpacking Node $NODE_VERSION into .tools"
  local folder="$TOOLS/node" archive
  mkdir -p "$folder" "$TOOLS/bin"
  archive=$(cd "$folder" && npm pack --silent "node-linux-$(node -p process.arch)@$NODE_VERSION")
  tar -xzf "$folder/$archive" -C "$folder" --strip-components=1
  rm "$folder/$archive"
  ln -sf ../node/bin/node "$TOOLS/bin/node"
  hash -r
}

ensure_node_modules() {
  node scripts/lib/modules-match-lock.js && return
  say "Installing the npm libraries"
  npm ci --no-audit --no-fund
}
