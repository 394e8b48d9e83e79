# shellcheck shell=bash
# Pandoc 3. Debian 12 has only version 2, so Debian 13's is unpacked into .tools together with the
# libraries that it needs. The system's own sources and packages stay as they are.

PANDOC_PACKAGES=(pandoc pandoc-data libc6 libffi8 libgmp10 liblua5.4-0 libnuma1 libyaml-0-2 zlib1g)

pandoc_is_recent() {
  command -v pandoc >/dev/null &&
    dpkg --compare-versions "$(pandoc --version | sed -n '1s/^pandoc //p')" ge 3
}

ensure_pandoc() {
  pandoc_is_recent && return
  say "Unpacking Pandoc 3 into .tools"
  local downloads="$TOOLS/downloads" package
  download_from_trixie "$downloads" "${PANDOC_PACKAGES[@]}"
  mkdir -p "$TOOLS/pandoc" "$TOOLS/bin"
  for package in "$downloads"/*.deb; do dpkg-deb -x "$package" "$TOOLS/pandoc"; done
  rm -rf "$downloads"
  install scripts/lib/pandoc-launcher.sh "$TOOLS/bin/pandoc"
  hash -r
}

# The address of the mirror that this machine takes Debian's main archive from.
debian_mirror() {
  # shellcheck disable=SC2016 # $(REPO_URI) is apt's placeholder.
  apt-get indextargets --no-release-info --format '$(REPO_URI)' 'Release: bookworm' | sed -n 1p
}

# download_from_trixie FOLDER PACKAGE...
download_from_trixie() {
  local folder=$1 keyring=/usr/share/keyrings/debian-archive-keyring.gpg
  shift
  mkdir -p "$folder/lists/partial"
  echo "deb [signed-by=$keyring] $(debian_mirror) trixie main" >"$folder/sources.list"
  local private=(
    -o "Dir::Etc::sourcelist=$folder/sources.list" -o Dir::Etc::sourceparts=-
    -o "Dir::State::lists=$folder/lists" -o "Dir::Cache=$folder"
    -o "APT::Sandbox::User=$(id -un)" -qq
  )
  apt-get "${private[@]}" update
  (cd "$folder" && apt-get "${private[@]}" download "${@/%//trixie}")
}
