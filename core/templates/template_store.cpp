/*
 * Keeps templates as folders on disk and finds, lists, renames and deletes them. Operations that
 * take an id go through `template_dir`, which checks the id before it becomes part of a path.
 * Records are read and written whole, and the folder's name overrides the id stored in the record.
 * The only state held in memory is the counter behind the id suffixes, so callers see whatever the
 * disk holds at that moment.
 */
#include "templates/template_store.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>

#include "base/text.h"
#include "platform/environment.h"
#include "platform/folders.h"
#include "platform/replace_file.h"

namespace orvu {
namespace {

constexpr size_t max_id_length = 64;
constexpr size_t max_slug_length = 32;
constexpr int suffix_digits = 8;

// Atomic, so that two threads asking at the same nanosecond still mix different counts into their
// suffixes.
std::atomic<uint64_t> suffix_counter{0};

TemplateError damaged(const Path& record) {
  return TemplateError::message(fmt::format(
      "The template file {} is damaged. Delete the template and import it again.", record));
}

}  // namespace

Path templates_dir() {
  return app_data_folder() / "templates";
}

bool is_valid_template_id(std::string_view id) {
  if (id.empty() || id.size() > max_id_length || id.front() == '-') return false;
  return std::ranges::all_of(id, [](char c) {
    return (c >= 'a' && c <= 'z') || is_ascii_digit(static_cast<unsigned char>(c)) || c == '-';
  });
}

Path template_dir(const Path& store, std::string_view id) {
  // This must come before the join: an id such as "../x" would otherwise name a folder outside the
  // store, and "" the store itself.
  if (!is_valid_template_id(id)) throw TemplateError::not_found();
  const Path folder = store / id;
  if (!is_file(folder / template_record_name)) throw TemplateError::not_found();
  return folder;
}

TemplateInfo read_template_info(const Path& folder) {
  const Path record = folder / template_record_name;
  const std::string bytes = accessing(record, [&] { return read_file(record); });
  TemplateInfo info;
  try {
    // A key given twice is refused, as neither value could be preferred with reason. Like other
    // `JsonError`s this ends as the "damaged" message.
    const Json json = parse_json(bytes, RepeatedKeys::Refuse);
    if (!json.is_object()) throw damaged(record);
    info = decode_json<TemplateInfo>(json);
  } catch (const JsonError&) {
    throw damaged(record);
  }
  // Callers use the id to find the folder again, so it comes from the folder even when the record
  // says otherwise.
  info.id = lossy_utf8(folder.filename().native());
  return info;
}

void write_template_info(const Path& folder, const TemplateInfo& info) {
  const Path record = folder / template_record_name;
  // The bytes pass through ".template.json.tmp", which no reader looks at.
  accessing(record, [&] { replace_file(record, dump_pretty_json(encode_json(info)), ".tmp"); });
}

// Each run of other characters becomes one hyphen, and none is put at the start: "Thesis (2024)!"
// gives "thesis-2024-", and the trim below takes the last hyphen. The trim has to follow the loop,
// since the cut at 32 characters can also leave a hyphen at the end.
std::string slugify_template_name(std::string_view name) {
  const std::string lowered = unicode_lower(name);
  std::string slug;
  for (size_t at = 0; at < lowered.size() && slug.size() < max_slug_length;) {
    const char32_t c = next_code_point(lowered, at);
    if (is_ascii_alphanumeric(c)) {
      slug += static_cast<char>(c);
    } else if (!slug.empty() && !slug.ends_with('-')) {
      slug += '-';
    }
  }
  slug = std::string(trim_characters(slug, "-"));
  return slug.empty() ? "template" : slug;
}

std::string unique_id_suffix() {
  using namespace std::chrono;
  const auto since_epoch = system_clock::now().time_since_epoch();
  const uint64_t time =
      since_epoch.count() < 0
          ? 0
          : static_cast<uint64_t>(duration_cast<nanoseconds>(since_epoch).count());
  const uint64_t process = static_cast<uint64_t>(getpid()) << 40;
  const uint64_t counter = suffix_counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL;
  uint64_t mixed = (time ^ process ^ counter) * 0xFF51AFD7ED558CCDULL;
  std::string digits(suffix_digits, '0');
  // Fills the places from the last to the first, taking the remainder by 36 each time. Eight
  // places leave about 2.8 trillion values, so a repeat is unlikely but possible, which is why
  // `new_template_id` still looks at the store.
  for (int place = suffix_digits - 1; place >= 0; --place, mixed /= 36) {
    digits[place] = "0123456789abcdefghijklmnopqrstuvwxyz"[mixed % 36];
  }
  return digits;
}

// The longest id is 32 + 1 + 8 = 41 characters, within the limit of 64. The id is checked against
// the store but not reserved there.
std::string new_template_id(const Path& store, std::string_view name) {
  const std::string slug = slugify_template_name(name);
  for (;;) {
    std::string id = fmt::format("{}-{}", slug, unique_id_suffix());
    if (!entry_exists(store / id)) return id;
  }
}

void sort_templates(std::vector<TemplateInfo>& templates) {
  std::ranges::stable_sort(templates, [](const TemplateInfo& a, const TemplateInfo& b) {
    const std::string left = unicode_lower(a.name), right = unicode_lower(b.name);
    if (left != right) return left < right;
    // The times compare as text, which gives the order in time as long as they share one format
    // and zone.
    return a.created_at < b.created_at;
  });
}

std::vector<TemplateInfo> list_templates(const Path& store) {
  std::vector<FolderEntry> entries;
  try {
    entries = list_folder(store);
  } catch (const FileError& error) {
    if (error.code() == ENOENT) return {};
    throw TemplateError::io(store, error.reason());
  }
  std::vector<TemplateInfo> templates;
  for (const FolderEntry& entry : entries) {
    // Passes over names that can't be ids, hidden folders among them, before anything in them is
    // read.
    if (!is_valid_template_id(entry.name)) continue;
    try {
      templates.push_back(read_template_info(store / entry.name));
    } catch (const Error&) {
      // One broken template must not hide the others.
    }
  }
  sort_templates(templates);
  return templates;
}

TemplateInfo rename_template(const Path& store, std::string_view id, std::string_view name,
                             std::string_view description) {
  const Path folder = template_dir(store, id);
  const std::string_view trimmed = trim(name);
  // The name is checked before the record is read or written, so a refused rename leaves the file
  // as it was.
  if (trimmed.empty()) throw TemplateError::message("A template name can't be empty.");
  TemplateInfo info = read_template_info(folder);
  info.name = trimmed;
  info.description = trim(description);
  write_template_info(folder, info);
  return info;
}

void remove_template(const Path& store, std::string_view id) {
  // Only a folder that holds a record gets past this, so an unknown id deletes nothing.
  const Path folder = template_dir(store, id);
  accessing(folder, [&] { remove_dir_all_retrying(folder); });
}

}  // namespace orvu
