/*
 * Serves the interface's files out of one packed block: a line of JSON as index, followed by
 * Brotli streams. An address is reduced to a name, the name to a few candidate keys, and the first
 * key that unpacks is the answer. The start page comes last among the candidates, so unknown
 * addresses end there. Pages are sent with a content security policy that is built once, from the
 * script hashes in the index.
 */
#include "shell/assets.h"

#include <brotli/decode.h>

#include "base/encoding.h"
#include "base/text.h"
#include "shell/origin.h"

namespace orvu {
namespace {

// The hashes are inserted as they are, so each must come with its own quotes, as in 'sha256-a'.
std::string content_security_policy(const std::vector<std::string>& script_hashes) {
  return fmt::format(
      "default-src 'self'; script-src 'self' 'wasm-unsafe-eval' {}; "
      "style-src 'self' 'unsafe-inline'; img-src 'self' blob: data:; font-src 'self' data:; "
      "worker-src 'self' blob:; connect-src 'self' ipc: ipc://localhost",
      join(script_hashes, " "));
}

// Answers "" for an unknown extension and leaves the fallback to `find`.
std::string media_type_of(const std::string& name) {
  static const std::map<std::string, std::string> types = {
      {"aff", "text/plain"},        {"bin", "application/octet-stream"},
      {"css", "text/css"},          {"csv", "text/csv"},
      {"dic", "text/plain"},        {"gif", "image/gif"},
      {"jpeg", "image/jpeg"},       {"ico", "image/vnd.microsoft.icon"},
      {"jpg", "image/jpeg"},        {"js", "text/javascript"},
      {"json", "application/json"}, {"mjs", "text/javascript"},
      {"otf", "font/otf"},          {"pdf", "application/pdf"},
      {"png", "image/png"},         {"svg", "image/svg+xml"},
      {"ttf", "font/ttf"},          {"txt", "text/plain"},
      {"wasm", "application/wasm"}, {"webp", "image/webp"},
      {"woff", "font/woff"},        {"woff2", "font/woff2"},
      {"html", "text/html"},
  };
  const auto found = types.find(lower_extension(name));
  return found != types.end() ? found->second : "";
}

std::string requested_name(std::string_view url) {
  std::string_view path = url.substr(0, url.find_first_of("?#"));
  if (!consume_prefix(path, page_origin)) path = "";
  consume_suffix(path, "/");
  consume_prefix(path, "/");
  return path.empty() ? "index.html" : lossy_utf8(percent_decode_leniently(path));
}

// ".." stays as it is: no key holds one, so it leads nowhere.
std::string key_of(std::string_view name) {
  const std::string slashed = replace_all(name, "\\", "/");
  std::vector<std::string_view> parts = split(slashed, "/");
  std::erase_if(parts, [](std::string_view part) { return part.empty() || part == "."; });
  return "/" + join(parts, "/");
}

}  // namespace

// The first newline ends the index, so the JSON has to be a single line. Offsets count from the
// byte after it.
Assets::Assets(std::string_view pack) {
  const auto [index_line, streams] = split_once(pack, "\n").value();
  const Json index = parse_json(index_line);
  entries_ = decode_json<decltype(entries_)>(index.at("assets"));
  streams_ = streams;
  policy_ =
      content_security_policy(decode_json<std::vector<std::string>>(index.at("scriptHashes")));
}

Asset Assets::find(std::string_view url) const {
  const std::string name = requested_name(url);
  // "guide" tries "/guide", "/guide.html", "/guide/index.html" and then "/index.html".
  for (const std::string& key :
       {key_of(name), key_of(name + ".html"), key_of(name + "/index.html"), key_of("index.html")}) {
    auto bytes = unpack(key);
    if (!bytes) continue;
    const bool is_page = key.ends_with(".html");
    // The type follows the requested name, not the key that was served: a missing "x.wasm" brings
    // the start page as "application/wasm".
    std::string type = media_type_of(name);
    if (type.empty()) type = is_page ? "text/html" : "application/octet-stream";
    return {std::move(*bytes), type, is_page ? policy_ : ""};
  }
  throw Error("asset not found: {}", name);
}

std::optional<std::string> Assets::unpack(const std::string& key) const {
  const auto found = entries_.find(key);
  if (found == entries_.end()) return std::nullopt;
  // `substr` stops at the end of the pack, so a stream that was cut short comes out shorter and
  // fails to decode.
  const std::string_view stream = streams_.substr(found->second.offset, found->second.stored);
  // Goes in as the room in `bytes` and comes back as the decoded length. A stream that needs more
  // room is an error.
  size_t size = found->second.size;
  std::string bytes(size, '\0');
  const BrotliDecoderResult result =
      BrotliDecoderDecompress(stream.size(), reinterpret_cast<const uint8_t*>(stream.data()), &size,
                              reinterpret_cast<uint8_t*>(bytes.data()));
  // A damaged stream counts as absent, so `find` moves on to its next candidate.
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return bytes;
}

}  // namespace orvu
