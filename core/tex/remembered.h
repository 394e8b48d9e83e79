#pragma once

#include <memory>
#include <mutex>

#include "base/path.h"

namespace orvu {

/// A value that is slow to work out, kept for the path it was last worked out for. No lock is held
/// meanwhile, so two threads may both do the work.
template <class Value>
class Remembered {
 public:
  std::shared_ptr<const Value> get(const Path& key, auto&& work_out) {
    if (const std::lock_guard lock(mutex_); value_ && key_ == key) return value_;
    auto value = std::make_shared<const Value>(work_out());
    const std::lock_guard lock(mutex_);
    key_ = key;
    return value_ = std::move(value);
  }

  void forget() {
    const std::lock_guard lock(mutex_);
    value_.reset();
  }

 private:
  std::mutex mutex_;
  Path key_;
  std::shared_ptr<const Value> value_;
};

}  // namespace orvu
