#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

namespace orvu {

/// FNV-1a with 64 bits: names cache entries and stores. Not for anything that must resist forgery.
class Fnv1a {
 public:
  Fnv1a& add(std::string_view bytes);
  uint64_t value() const { return value_; }
  /// 16 lower-case digits.
  std::string hex() const;

 private:
  uint64_t value_ = 0xcbf29ce484222325;
};

/// A cryptographic digest of bytes that arrive in pieces.
class Digest {
 public:
  enum class Kind { Md5, Sha256, Blake2b512 };

  explicit Digest(Kind kind);
  Digest& add(std::string_view bytes);
  /// The raw digest of what was added so far.
  std::string bytes() const;
  std::string hex() const;

 private:
  std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> context_;
};

std::string sha256_hex(std::string_view bytes);
std::string md5_hex(std::string_view bytes);

/// Bytes from the system's random source.
std::string random_bytes(size_t count);

}  // namespace orvu
