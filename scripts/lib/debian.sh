# shellcheck shell=bash
# Installing Debian packages.

as_root() {
  if ((EUID == 0)); then "$@"; else sudo "$@"; fi
}

# The packages of the named groups of scripts/packages.txt, one a line.
packages_in() {
  local group
  for group; do
    sed -n "/^\[$group\]/,/^\$/p" scripts/packages.txt | grep -v '^[[#]' | xargs -n1
  done | sort -u
}

# Installs those of the named packages that are missing.
install_packages() {
  local missing
  mapfile -t missing < <(comm -23 <(printf '%s\n' "$@" | sort -u) <(installed_packages))
  ((${#missing[@]})) || return 0
  say "Installing ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

installed_packages() {
  dpkg-query -W -f '${db:Status-Status} ${Package}\n' | sed -n 's/^installed //p' | sort -u
}
