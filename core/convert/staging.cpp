/*
 * Copies bytes into a fresh work folder under a cleaned name, and removes such folders again once
 * the path proves to lie among them.
 */
#include "convert/staging.h"

#include "base/file_failures.h"
#include "base/text.h"
#include "platform/folders.h"

namespace orvu {

std::string clean_staged_name(std::string_view name) {
  const std::string path = replace_all(name, "\\", "/");
  const std::string_view last = split(trim_characters(path, "/"), "/").back();

  std::string cleaned;
  for (size_t index = 0; index < last.size();) {
    const char32_t c = next_code_point(last, index);
    const bool belongs = is_alphanumeric(c) || c == ' ' || c == '.' || c == '_';
    append_utf8(cleaned, belongs ? c : U'-');
  }
  // Dots go from both ends, so ".." ends up empty and becomes "document", while "C:\docs\a b?.tex"
  // gives "a b-.tex".
  const std::string_view trimmed = trim_characters(cleaned, ". ");
  return std::string(trimmed.empty() ? "document" : trimmed);
}

Path stage_file(Converter& converter, std::string_view name, std::string_view bytes) {
  const std::string cleaned = clean_staged_name(name);
  if (bytes.size() > max_staged_bytes) throw Error("{} is too large to convert.", cleaned);

  WorkFolder folder =
      without_file_name([&] { return converter.next_work_folder(WorkKind::Staged); });
  const Path file = folder.path() / cleaned;
  naming_file(cleaned, [&] { create_file(file, bytes); });
  // Comes after the write on purpose: if that throws, the folder is still unkept and its
  // destructor removes it.
  folder.keep();
  return file;
}

void discard_work_folder(const Path& folder) {
  // The user has given the folder up, and has no use for news of it.
  attempt([&] {
    // Must come before the removal, as it throws for a path outside the work folders.
    const Path resolved = resolve_staged_path(folder);
    if (is_folder(resolved)) remove_dir_all_retrying(resolved);
  });
}

}  // namespace orvu
