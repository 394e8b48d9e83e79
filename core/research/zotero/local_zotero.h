#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace orvu {

enum class ZoteroStatus { Ready, NotRunning, NoBetterBibtex };
constexpr auto enum_names(ZoteroStatus) {
  return std::array{"ready", "notRunning", "noBetterBibtex"};
}

/// The Zotero program on this computer, reached through its Better BibTeX add-on. Calls block, may
/// overlap, end early when `stop` fires, and throw `Error` with a sentence for the user.
class LocalZotero {
 public:
  explicit LocalZotero(std::uint16_t port);

  /// Whether the picker can be opened. Never fails.
  ZoteroStatus probe(std::stop_token stop) const;

  /// Opens Zotero's citation picker and waits up to five minutes for the chosen keys, of which
  /// there are none when the user cancels there. Nothing when the pick was abandoned here: by
  /// `cancel_pick`, by a newer pick or by `stop`.
  std::optional<std::vector<std::string>> pick(std::stop_token stop);

  /// Abandons the waiting pick, if any. Zotero's picker stays open; its answer is dropped.
  void cancel_pick();

  /// The records of `keys` as one text, for BibLaTeX or for BibTeX.
  std::string export_bibtex(const std::vector<std::string>& keys, bool biblatex,
                            std::stop_token stop) const;

 private:
  std::stop_source supersede_pick();

  /// Up to and with the add-on's path.
  std::string address_;
  std::mutex mutex_;
  std::stop_source latest_pick_;
};

}  // namespace orvu
