/*
 * Lets a page read or open what a research card refers to. The project is first resolved to its
 * research space and the reference is then resolved within that space, while a link needs no space
 * and is only parsed. Errors from reading or opening an attachment are reworded around the
 * reference that the page passed in.
 */
#include "commands/research_material_commands.h"

#include "base/file_failures.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "research/attachments.h"
#include "research/card_files.h"
#include "research/web_address.h"

namespace orvu {
namespace {

/// Previews are drawn from the bytes, which must not pass through memory in bulk.
constexpr uint64_t max_preview_bytes = 64 * 1024 * 1024;

Bytes read_attachment(const ResearchSpace& space, const std::string& reference) {
  try {
    const Path path = resolve_research_file(space, reference);
    // Kind and size are checked before the read, so an oversized file is refused without being
    // loaded. A file of exactly 67108864 bytes still passes.
    const FileInfo info = read_file_info(path);
    // Whatever is not a plain file is reported as EISDIR, which the catch below rewords with the
    // reference.
    if (info.kind != FileKind::File) throw FileError(path, EISDIR);
    if (info.size > max_preview_bytes) throw Error("{} is too large to preview.", reference);
    return {read_file(path)};
  } catch (const FileError& error) {
    throw Error("{}: {}", reference, error.reason());
  }
}

void open_attachment(const ResearchSpace& space, const std::string& reference) {
  const Path path = resolve_research_file(space, reference);
  const auto info = file_info(path);
  if (!info || info->kind != FileKind::File) {
    throw Error("{} isn't in research/files anymore.", reference);
  }
  try {
    open_in_default_app(path);
  } catch (const Error& error) {
    throw Error("Couldn't open {}: {}", reference, error.what());
  }
}

}  // namespace

void add_research_material_commands(Commands& commands, ResearchSpaces& spaces) {
  commands.async("research_read_page", {"project", "path"}, [&](Path project, std::string path) {
    const auto space = spaces.resolve_research_space(project);
    return without_file_name([&] { return read_saved_page(space, path); });
  });

  commands.async("research_read_file", {"project", "path"}, [&](Path project, std::string path) {
    return read_attachment(spaces.resolve_research_space(project), path);
  });

  commands.async("research_open_file", {"project", "path"}, [&](Path project, std::string path) {
    open_attachment(spaces.resolve_research_space(project), path);
  });

  commands.sync("research_open_link", {"url"}, [](std::string url) {
    // Parsed outside the try, so that a rejected address keeps the parser's own message without
    // the prefix below. The browser gets the parsed address, not the raw string.
    const Url address = parse_web_address(url);
    try {
      open_in_browser(address.text());
    } catch (const Error& error) {
      throw Error("Couldn't open the page: {}", error.what());
    }
  });
}

}  // namespace orvu
