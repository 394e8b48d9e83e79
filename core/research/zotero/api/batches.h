#pragma once

#include <algorithm>
#include <span>

#include "research/zotero/api/api.h"

namespace orvu::zotero {

/// Hands `all` to `take` in order, as spans of at most `batch_size`.
template <class T>
void for_each_batch(std::span<T> all, auto&& take) {
  for (size_t start = 0; start < all.size(); start += batch_size) {
    take(all.subspan(start, std::min(batch_size, all.size() - start)));
  }
}

}  // namespace orvu::zotero
