# shellcheck shell=bash
# Node and the npm libraries.

NODE_VERSION=20.20.2

# The unpacked Node trusts only the certificates built into it, where Debian's trusts the system's:
# given the system's too, it reaches the registry wherever Debian's own npm does.
system_certificates=/etc/ssl/certs/ca-certificates.crt
if [[ -z ${NODE_EXTRA_CA_CERTS:-} && -r $system_certificates ]]; then
  export NODE_EXTRA_CA_CERTS=$system_certificates
fi

node_is_recent() {
  command -v node >/dev/null &&
    dpkg --compare-versions "$(node -p process.versions.node)" ge 20.19
}

# unpack_from_npm PACKAGE FOLDER
unpack_from_npm() {
  local archive
  mkdir -p "$2"
  # Errors only: a failed fetch says why, and the name of the archive is all that is printed.
  if ! archive=$(cd "$2" && npm pack --loglevel=error "$1"); then
    say "Couldn't fetch $1 from the npm registry."
    return 1
  fi
  tar -xzf "$2/$archive" -C "$2" --strip-components=1
  rm "$2/$archive"
}

# Debian 12's Node is too old. Its npm can fetch a newer one but does not run on it, so another npm
# comes along.
ensure_node() {
  command -v npm >/dev/null || install_packages npm
  node_is_recent && return
  say "Unpacking Node $NODE_VERSION into .tools"
  unpack_from_npm "node-linux-$(node -p process.arch)@$NODE_VERSION" "$TOOLS/node"
  unpack_from_npm npm@10 "$TOOLS/npm"
  mkdir -p "$TOOLS/bin"
  ln -sf ../node/bin/node "$TOOLS/bin/node"
  ln -sf ../npm/bin/npm-cli.js "$TOOLS/bin/npm"
  hash -r
}

ensure_node_modules() {
  node scripts/lib/modules-match-lock.js && return
  say "Installing the npm libraries"
  npm ci --no-audit --no-fund
}
