/*
 * Turns the NUL-separated records of Git's status into a branch and a sorted list of changes. One
 * pass collects the headers and reads each entry by its leading mark; the headers are interpreted
 * only after it, since their meaning depends on one another. Entries outside the project's prefix
 * yield nothing.
 */
#include "git/porcelain.h"

#include <map>

#include "git/fields.h"
#include "git/repository.h"

namespace orvu::git {
namespace {

using Headers = std::map<std::string_view, std::string_view>;

BranchStatus branch_status_of(const Headers& headers) {
  // A header that is missing, and one that holds Git's placeholder, both come out as nothing. The
  // value is copied, as `headers` only points into the text.
  const auto header = [&](std::string_view key, std::string_view placeholder = {}) {
    const auto found = headers.find(key);
    const bool absent = found == headers.end() || found->second == placeholder;
    return absent ? std::nullopt : std::optional<std::string>(found->second);
  };
  BranchStatus branch{.head = header("branch.head", "(detached)"),
                      .oid = header("branch.oid", "(initial)"),
                      .upstream = header("branch.upstream")};
  // Also missing before the first commit. There is no `oid` then, and the upstream is kept.
  const auto counts = header("branch.ab");
  if (!counts) {
    // The upstream is configured but not on the server, so these commits are unpublished.
    if (branch.oid) branch.upstream.reset();
    return branch;
  }
  // "+2 -1" gives 2 ahead and 1 behind.
  for (std::string_view count : split(*counts, " ")) {
    if (consume_prefix(count, "+")) {
      branch.ahead = parse_number<uint32_t>(count).value_or(0);
    } else if (consume_prefix(count, "-")) {
      branch.behind = parse_number<uint32_t>(count).value_or(0);
    }
  }
  return branch;
}

/// `code` holds one letter for the index and one for the work tree.
ChangeKind change_kind_of(std::string_view code) {
  // The order decides mixed codes: "RD" is Renamed, "AD" is Deleted and "AM" is Added.
  if (code.starts_with('C')) return ChangeKind::Added;
  if (code.starts_with('R')) return ChangeKind::Renamed;
  if (contains(code, "D")) return ChangeKind::Deleted;
  return code.starts_with('A') ? ChangeKind::Added : ChangeKind::Modified;
}

/// An entry of `Count` fields, with the status code first and the path last.
template <size_t Count>
std::optional<Change> read_entry(std::string_view entry, std::string_view prefix,
                                 std::optional<ChangeKind> kind = std::nullopt) {
  const auto fields = split_fields<Count>(entry, " ");
  auto path = fields ? project_path_of(fields->back(), prefix) : std::nullopt;
  if (!path) return std::nullopt;
  // `change_kind_of` is evaluated even when `kind` is given. For an untracked file it is handed
  // the path, and its answer is dropped.
  return Change{std::move(*path), std::nullopt, kind.value_or(change_kind_of(fields->front()))};
}

// A copy is Added and names no old path, since its source is still there. A rename from outside
// the project stays Renamed, without an old path.
std::optional<Change> read_move(std::string_view entry, std::string_view source,
                                std::string_view prefix) {
  auto change = read_entry<9>(entry, prefix);
  const bool is_copy = entry.starts_with('C');
  if (change && !is_copy) change->old_path = project_path_of(source, prefix);
  return change;
}

}  // namespace

PorcelainStatus parse_porcelain_status(std::string_view output, std::string_view prefix) {
  // Owns the bytes that the records and headers point into, so it must live until the result is
  // built.
  const std::string text = lossy_utf8(output);
  const std::vector<std::string_view> records = split(text, nul);
  Headers headers;
  std::vector<Change> changes;
  for (size_t index = 0; index < records.size(); ++index) {
    std::string_view record = records[index];
    std::optional<Change> change;
    if (consume_prefix(record, "# ")) {
      if (const auto header = split_once(record, " ")) headers[header->first] = header->second;
    } else if (consume_prefix(record, "1 ")) {
      change = read_entry<8>(record, prefix);
    } else if (consume_prefix(record, "2 ")) {
      // The source of a move is a record of its own, and stepping over it keeps it from being read
      // as an entry. If it is missing, the old path stays empty.
      change = read_move(record, ++index < records.size() ? records[index] : "", prefix);
    } else if (consume_prefix(record, "u ")) {
      change = read_entry<10>(record, prefix, ChangeKind::Conflicted);
    } else if (consume_prefix(record, "? ")) {
      change = read_entry<1>(record, prefix, ChangeKind::Untracked);
    }
    if (change) changes.push_back(std::move(*change));
  }
  std::ranges::stable_sort(changes, {}, &Change::path);
  return {branch_status_of(headers), std::move(changes)};
}

}  // namespace orvu::git
