/*
 * Copies files onto the board, one card for each, either from the bytes in a call's body or from
 * paths on the disk. Both ways build the card first, because its id becomes part of the copied
 * file's name, then copy the file and write the card last, so no card is written for a file that
 * couldn't be copied. With paths, a failure becomes an entry in the answer and the rest go on;
 * with a body, it fails the call.
 */
#include "commands/research_import_commands.h"

#include "base/record.h"
#include "commands/own_writes.h"
#include "platform/files.h"
#include "research/attachments.h"
#include "research/card_files.h"
#include "research/card_names.h"
#include "research/draft.h"

namespace orvu {
namespace {

/// A file that can be added, as the interface shows it before asking about large ones.
struct ReadableFile {
  // The text exactly as the caller sent it, so that the caller can match it with its own list.
  std::string path;
  std::string name;
  uint64_t size = 0;

  static constexpr auto record() {
    return Record{"FileInfo", Field{"path", &ReadableFile::path},
                  Field{"name", &ReadableFile::name}, Field{"size", &ReadableFile::size}};
  }
};

struct ImportFailure {
  std::string name;
  std::string message;

  static constexpr auto record() {
    return Record{"ImportFailure", Field{"name", &ImportFailure::name},
                  Field{"message", &ImportFailure::message}};
  }
};

// Together the two lists hold one entry for each path asked for, and each list keeps the order of
// the paths.
struct CardImportResult {
  std::vector<CardEntry> cards;
  std::vector<ImportFailure> failures;

  static constexpr auto record() {
    return Record{"CardImportResult", Field{"cards", &CardImportResult::cards},
                  Field{"failures", &CardImportResult::failures}};
  }
};

// Folders, paths that don't exist and paths without a file name are left out silently, so the
// answer can be shorter than `paths`. It is import_paths that explains a refusal.
std::vector<ReadableFile> keep_readable_files(const std::vector<std::string>& paths) {
  std::vector<ReadableFile> files;
  for (const std::string& text : paths) {
    const Path path(text);
    const auto info = file_info(path);
    const std::string name = lossy_utf8(path.filename().native());
    if (!info || info->kind == FileKind::Folder || name.empty()) continue;
    files.push_back({text, name, info->size});
  }
  return files;
}

// The name decides the card's kind and title: "scans/Résumé 2024.PDF" gives a "pdf" titled "Résumé
// 2024".
Card card_for_file(const std::optional<std::string>& note, std::string_view name) {
  return build_card_from_file({.note = note}, name);
}

// `bytes` may be empty: an empty file is imported like any other.
CardEntry import_bytes(const ResearchSpace& space, const std::string& name,
                       const std::optional<std::string>& note, std::string_view bytes,
                       const WriteNotice& notice) {
  try {
    Card card = card_for_file(note, name);
    // With the id k2other0, "Résumé 2024.PDF" would be kept as "files/k2other0-resume-2024.pdf".
    // The id keeps two files of the same name apart.
    card.file = write_research_file(space, make_import_name(card.id, name), bytes, notice);
    return create_card_file(space, std::move(card), notice);
  } catch (const Error& error) {
    // Covers the file and the card alike, so either failure names the file that was being added.
    throw Error("Couldn't copy {}: {}", name, store_failure_text(error));
  }
}

CardEntry import_path(const ResearchSpace& space, const std::string& text,
                      const std::optional<std::string>& note) {
  const Path source(text);
  const auto info = file_info(source);
  // Checked before anything is written, so a refused path leaves nothing behind in the space.
  if (!info || info->kind == FileKind::Folder) throw Error("{} isn't a file Orvu can copy.", text);
  const std::string name = lossy_utf8(source.filename().native());
  Card card = card_for_file(note, name);
  // The store gets the path and not the bytes, so the file isn't read into memory here.
  card.file = import_research_file(space, make_import_name(card.id, name), source);
  return create_card_file(space, std::move(card), [](const Path&, std::string_view) {});
}

CardImportResult import_paths(const ResearchSpace& space, const std::vector<std::string>& paths,
                              const std::optional<std::string>& note) {
  CardImportResult result;
  for (const std::string& text : paths) {
    // The try is inside the loop: a bad path adds a failure, the cards made before it stay, and
    // the next path still gets its turn.
    try {
      result.cards.push_back(import_path(space, text, note));
    } catch (const Error& error) {
      const std::string name = lossy_utf8(Path(text).filename().native());
      // A path such as "/" has no file name, so its failure shows the whole text.
      result.failures.push_back({name.empty() ? text : name, store_failure_text(error)});
    }
  }
  return result;
}

}  // namespace

void add_research_import_commands(Commands& commands, ResearchSpaces& spaces, ProjectWatch& watch) {
  commands.async("research_import", {}, [&](const Call& call) {
    // The body is the file itself, so what other commands take as JSON arguments comes in headers
    // here.
    const std::string project = read_request_header(call, "x-orvu-project");
    const std::string name = read_request_header(call, "x-orvu-name");
    // A note that doesn't decode, such as "%FF", counts as no note and doesn't fail the import.
    const auto note = read_optional_header(call, "x-orvu-note");
    const std::string_view bytes = call.bytes("expected the file bytes");
    const auto space = spaces.resolve_research_space(project);
    return import_bytes(space, name, note, bytes, note_own_write(watch));
  });

  commands.async(
      "research_import_paths", {"project", "paths", "note"},
      [&](Path project, std::vector<std::string> paths, std::optional<std::string> note) {
        // The space is resolved once, before the loop, so a bad project fails the whole command
        // while a bad path fails only its own entry.
        return import_paths(spaces.resolve_research_space(project), paths, note);
      });

  commands.async("research_file_info", {"paths"},
                 [](std::vector<std::string> paths) { return keep_readable_files(paths); });
}

}  // namespace orvu
