/*
 * Computes FNV-1a by hand and the cryptographic digests and random bytes through OpenSSL. Both
 * hash classes take input in pieces through add(), which returns the object so that calls can be
 * chained. A failed OpenSSL call becomes an exception in check().
 */
#include "base/hash.h"

#include <fmt/format.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

#include "base/encoding.h"

namespace orvu {
namespace {

const EVP_MD* algorithm(Digest::Kind kind) {
  switch (kind) {
    case Digest::Kind::Md5: return EVP_md5();
    case Digest::Kind::Sha256: return EVP_sha256();
    case Digest::Kind::Blake2b512: return EVP_blake2b512();
  }
  return nullptr;
}

// These OpenSSL functions return 1 on success; 0 and negative values are failures.
void check(int status) {
  if (status != 1) throw std::runtime_error("an OpenSSL operation failed");
}

}  // namespace

Fnv1a& Fnv1a::add(std::string_view bytes) {
  // The XOR comes before the multiplication, which is what makes this FNV-1a and not FNV-1. The
  // product wraps modulo 2^64.
  for (const unsigned char byte : bytes) value_ = (value_ ^ byte) * 0x100000001b3;
  return *this;
}

std::string Fnv1a::hex() const {
  return fmt::format("{:016x}", value_);
}

Digest::Digest(Kind kind) : context_(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
  check(EVP_DigestInit(context_.get(), algorithm(kind)));
}

Digest& Digest::add(std::string_view bytes) {
  check(EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size()));
  return *this;
}

std::string Digest::bytes() const {
  // Finishing a digest ends its context, so a copy is finished instead. The object can then take
  // more bytes and be asked again.
  const decltype(context_) copy(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  check(EVP_MD_CTX_copy(copy.get(), context_.get()));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned size = 0;
  check(EVP_DigestFinal(copy.get(), digest, &size));
  return {digest, digest + size};
}

std::string Digest::hex() const {
  return hex_encode(bytes());
}

std::string sha256_hex(std::string_view bytes) {
  return Digest(Digest::Kind::Sha256).add(bytes).hex();
}

std::string md5_hex(std::string_view bytes) {
  return Digest(Digest::Kind::Md5).add(bytes).hex();
}

std::string random_bytes(size_t count) {
  std::string bytes(count, '\0');
  check(RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)));
  return bytes;
}

}  // namespace orvu
