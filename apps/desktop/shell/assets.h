#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/record.h"

namespace orvu {

/// The built interface, as scripts/pack-interface.js packed it into the executable.
std::string_view packed_interface();

struct Asset {
  std::string bytes;
  std::string media_type;
  /// The content security policy of a page; empty for other files.
  std::string policy;
};

/// The files of the interface, unpacked one at a time as the pages ask for them.
class Assets {
 public:
  /// `pack` must outlive the object.
  explicit Assets(std::string_view pack);

  /// The asset that `url` names, else the start page. Throws `Error` when that is missing too.
  Asset find(std::string_view url) const;

 private:
  struct Entry {
    size_t offset;
    size_t stored;
    size_t size;

    static constexpr auto record() {
      return Record{"Entry", Field{"offset", &Entry::offset}, Field{"stored", &Entry::stored},
                    Field{"size", &Entry::size}};
    }
  };

  std::optional<std::string> unpack(const std::string& key) const;

  std::map<std::string, Entry> entries_;
  std::string_view streams_;
  std::string policy_;
};

}  // namespace orvu
