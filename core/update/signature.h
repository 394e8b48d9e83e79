#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

// Update files are signed with minisign. Its public-key file has a comment line and a line of
// Base64: "Ed", the key's 8-byte id and the 32-byte Ed25519 key. A signature file has a comment,
// a line of Base64 ("ED", the key id and the Ed25519 signature of the file's BLAKE2b-512 digest),
// a trusted comment, and the signature of the first signature followed by that comment.

namespace orvu {

/// A failed signature check. Its text, alone among the updater's failures, speaks of a signature.
class SignatureError : public Error {
 public:
  explicit SignatureError(std::string_view reason) : Error("signature check failed: {}", reason) {}
};

struct UpdateKey {
  /// The 8 bytes that a signature names to say which key made it.
  std::string id;
  /// The raw 32 bytes of the Ed25519 public key.
  std::string public_key;
};

/// Reads the Base64 text of a whole public-key file. Throws `SignatureError`.
UpdateKey read_update_key(std::string_view base64_key_file);

/// Returns only if `signature`, the text of a signature file, was made with `key` over the file
/// whose BLAKE2b-512 digest is `digest`, and its trusted comment holds the word "version:" +
/// `version`; an older file offered as a newer version fails that way. Throws `SignatureError`.
void verify_update_signature(const UpdateKey& key, std::string_view signature,
                             std::string_view digest, std::string_view version);

}  // namespace orvu
