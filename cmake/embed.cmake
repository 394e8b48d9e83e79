# Writes OUTPUT, a C++ file whose FUNCTION lists the names and bytes of the FILES in FOLDER.
# With SOURCES, the file of each name is read from the path at the same place in that list.
set(entries "")
list(LENGTH FILES count)
foreach(index RANGE ${count})
  if(index EQUAL count)
    break()
  endif()
  list(GET FILES ${index} name)
  if(SOURCES)
    list(GET SOURCES ${index} source)
  else()
    set(source ${FOLDER}/${name})
  endif()
  file(READ ${source} digits HEX)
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
