#include "pandoc/unpack.h"

#include "io/archive.h"
#include "pandoc/install_error.h"
#include "platform/files.h"

namespace orvu {
namespace {

/// The program takes seconds to unpack, which is too long to keep a Cancel waiting.
class CancellableData final : public PackedData {
 public:
  CancellableData(PackedData& data, std::stop_token cancel)
      : data_(data), cancel_(std::move(cancel)) {}

  size_t read(std::span<char> buffer) override {
    if (cancel_.stop_requested()) throw PandocInstallError(PandocInstallError::Cancelled);
    return data_.read(buffer);
  }

 private:
  PackedData& data_;
  std::stop_token cancel_;
};

/// Releases for Windows have the program in their top folder, all others in "bin".
bool is_pandoc_entry(const Path& path) {
  if (path.filename() == "pandoc.exe") return std::distance(path.begin(), path.end()) == 2;
  return path.filename() == "pandoc" && path.parent_path().filename() == "bin";
}

bool seek_program(ArchiveReader& reader) {
  while (const auto entry = reader.next()) {
    const auto path = safe_entry_path(entry->name);
    if (path && entry->kind == FileKind::File && is_pandoc_entry(*path)) return true;
  }
  return false;
}

}  // namespace

void unpack_pandoc(const Path& archive, const Path& program, std::stop_token cancel) {
  try {
    ArchiveReader reader(archive, sniff_archive_kind(archive));
    if (!seek_program(reader)) throw PandocInstallError(PandocInstallError::NoProgram);
    CancellableData(reader, std::move(cancel)).write_to(program, max_unpacked_bytes);
  } catch (const ArchiveError&) {
    throw PandocInstallError(PandocInstallError::Damaged);
  }
  make_executable(program);
}

}  // namespace orvu
