/*
 * Reads minisign keys and checks signature files with OpenSSL's Ed25519. verify_update_signature
 * goes from the format and the key id to two checks with the same key, one over the file's digest
 * and one over the first signature joined with the trusted comment, and then looks for the version
 * in that comment. A refusal is a SignatureError, so a plain return means that all of it held.
 */
#include "update/signature.h"

#include <openssl/evp.h>

#include <memory>

#include "base/encoding.h"
#include "base/text.h"

namespace orvu {
namespace {

constexpr size_t key_id_size = 8;
constexpr size_t public_key_size = 32;
constexpr size_t ed25519_signature_size = 64;

// Answers false for a key that OpenSSL can't load as well as for a signature that doesn't match,
// so the caller needs no third case.
bool verifies(std::string_view public_key, std::string_view signature, std::string_view message) {
  const std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY*)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                  reinterpret_cast<const unsigned char*>(public_key.data()),
                                  public_key.size()),
      EVP_PKEY_free);
  const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(),
                                                                   EVP_MD_CTX_free);
  if (!key || !context) return false;
  // No digest is named because Ed25519 hashes for itself; OpenSSL takes the message in one call.
  if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  // The result can be negative on an error, so only 1 counts as a match.
  return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                          signature.size(), reinterpret_cast<const unsigned char*>(message.data()),
                          message.size()) == 1;
}

/// The second line of a comment-and-Base64 file, decoded.
std::string decoded_line(const std::vector<std::string_view>& lines, size_t index,
                         std::string_view what) {
  // The index counts from 0: 1 is the second line and 3 the fourth. A text with too few lines
  // fails in the same way as bad Base64.
  const auto bytes = index < lines.size() ? base64_decode(trim(lines[index])) : std::nullopt;
  if (!bytes) throw SignatureError(fmt::format("the {} is not in the minisign format", what));
  return *bytes;
}

bool names_version(std::string_view trusted_comment, std::string_view version) {
  // consume_prefix cuts the prefix off the word, and the rest must match as a whole:
  // "version:0.6.0" doesn't name 0.6.
  for (std::string_view word : split_words(trusted_comment))
    if (consume_prefix(word, "version:") && word == version) return true;
  return false;
}

}  // namespace

UpdateKey read_update_key(std::string_view base64_key_file) {
  // There are two layers of Base64: the whole file is encoded, and so is the key on its second
  // line.
  const auto file = base64_decode(trim(base64_key_file));
  if (!file) throw SignatureError("the public key is not Base64");
  const std::string line = decoded_line(split_lines(*file), 1, "public key");
  if (line.size() != 2 + key_id_size + public_key_size || !line.starts_with("Ed"))
    throw SignatureError("the public key is not an Ed25519 key of minisign");
  return {line.substr(2, key_id_size), line.substr(2 + key_id_size)};
}

void verify_update_signature(const UpdateKey& key, std::string_view signature,
                             std::string_view digest, std::string_view version) {
  const std::vector<std::string_view> lines = split_lines(signature);
  const std::string line = decoded_line(lines, 1, "signature");
  if (line.size() != 2 + key_id_size + ed25519_signature_size)
    throw SignatureError("the signature is not in the minisign format");
  // Only the prehashed form signs a digest; the other signs the whole file.
  if (!line.starts_with("ED")) throw SignatureError("the signature is not of a hashed file");
  // The id is a mere label, compared so that another key is told apart from a changed file; the
  // check below would report both alike.
  if (line.substr(2, key_id_size) != key.id)
    throw SignatureError("the file was signed with another key");
  const std::string_view file_signature = std::string_view(line).substr(2 + key_id_size);
  if (!verifies(key.public_key, file_signature, digest))
    throw SignatureError("the signature does not match the file");

  // The label is cut off because the second signature covers only the text after it.
  std::string_view comment = lines.size() > 2 ? lines[2] : "";
  if (!consume_prefix(comment, "trusted comment: "))
    throw SignatureError("the signature has no trusted comment");
  const std::string comment_signature = decoded_line(lines, 3, "signature");
  if (!verifies(key.public_key, comment_signature,
                std::string(file_signature) + std::string(comment)))
    throw SignatureError("the trusted comment of the signature does not match");
  // This comes last, since the comment's version means something only once the comment's own
  // signature has held.
  if (!names_version(comment, version))
    throw SignatureError(fmt::format("the signed file is not version {}", version));
}

}  // namespace orvu
