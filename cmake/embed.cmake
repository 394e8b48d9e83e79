# Writes OUTPUT, a C++ file whose FUNCTION lists the names and bytes of the FILES in FOLDER.
set(entries "")
foreach(name IN LISTS FILES)
  file(READ ${FOLDER}/${name} digits HEX)
  string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${digits}")
  string(APPEND entries "    {\"${name}\"sv, \"${escaped}\"sv},\n")
endforeach()

file(WRITE ${OUTPUT} "#include \"base/embedded.h\"

namespace orvu {
std::span<const EmbeddedFile> ${FUNCTION}() {
  using namespace std::string_view_literals;
  static constexpr EmbeddedFile files[] = {
${entries}  };
  return files;
}
}
")
