#pragma once

namespace orvu {

/// While it lives, C libraries on this thread take text for UTF-8, whatever the user's locale.
class Utf8Locale {
 public:
  Utf8Locale();
  Utf8Locale(const Utf8Locale&) = delete;
  ~Utf8Locale();

 private:
  void* previous_;
};

}  // namespace orvu
