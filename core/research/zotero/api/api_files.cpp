/*
 * Moves attachment files between the caller and Zotero. An upload posts the file's digest, name,
 * size and time to the API, which answers with an authorization; the bytes then go to the storage
 * address named there, and a last API request registers them by their upload key. Both kinds of
 * API request carry the same precondition, so a file that someone else changes meanwhile isn't
 * overwritten. A download asks the API and follows one redirect to the storage. Storage requests
 * go through `storage_request`, which adds no API key to them.
 */
#include "base/encoding.h"
#include "base/hash.h"
#include "base/text.h"
#include "research/zotero/api/api.h"
#include "research/zotero/json_values.h"

namespace orvu::zotero {
namespace {

// Bounds both answers of a download, the API's and the storage's; a larger body ends in an
// `ApiError`.
constexpr size_t download_cap = 200 * mebibyte;

bool has_status(const HttpHead& answer, std::initializer_list<int> statuses) {
  return std::ranges::count(statuses, answer.status) > 0;
}

ApiError no_file() {
  return ApiError::unexpected("Zotero has no file for this attachment");
}

// The address comes from the network, so a value with control characters or bytes beyond ASCII is
// refused just like a missing header.
std::string redirect_address(const HttpHead& answer) {
  const auto is_printable = [](char c) { return c == '\t' || (c >= ' ' && c <= '~'); };
  const auto location = answer.header("Location");
  if (!location || !std::ranges::all_of(*location, is_printable)) {
    throw ApiError::unexpected("Zotero sent a redirect without an address");
  }
  return std::string(*location);
}

// Spaces pass through the percent encoding untouched and then become plus signs, as form bodies
// want: "paper one.pdf" turns into "paper+one.pdf".
std::string form_encode(std::string_view value) {
  return replace_all(percent_encode(value, "*-._ "), " ", "+");
}

HttpResponse post_file_form(ZoteroClient& client, const std::string& item_path, std::string form,
                            const HttpHeader& precondition) {
  return client.api_request({"POST",
                             item_path + "/file",
                             {{"Content-Type", "application/x-www-form-urlencoded"}, precondition},
                             std::move(form)});
}

// Empty while the attachment has no file, since "md5" is then no string. A read that fails throws
// instead.
std::optional<std::string> stored_digest(ZoteroClient& client, const std::string& item_path) {
  const Json item = client.api_get(item_path + "?format=json");
  return json_string(json_member(json_member(item, "data"), "md5"));
}

/// Where and how the storage takes a file, and the key by which the API then learns of it.
struct UploadAuthorization {
  std::string url;
  std::string content_type;
  std::string prefix;
  std::string suffix;
  std::string upload_key;
};

// A missing or non-text field throws here, before any byte has gone to the storage.
UploadAuthorization read_authorization(const Json& answer) {
  const auto required = [&](std::string_view name) {
    if (auto text = json_string(json_member(answer, name))) return *text;
    throw ApiError::unexpected(fmt::format("the upload authorization had no {}", name));
  };
  return {required("url"), required("contentType"), required("prefix"), required("suffix"),
          required("uploadKey")};
}

// The body is prefix, contents and suffix with nothing between them. The content type must come
// from the same authorization, because it describes that framing.
void send_to_storage(ZoteroClient& client, const UploadAuthorization& authorization,
                     std::string_view contents) {
  const HttpResponse answer = client.storage_request(
      {"POST",
       authorization.url,
       {{"Content-Type", authorization.content_type}},
       fmt::format("{}{}{}", authorization.prefix, contents, authorization.suffix)});
  if (!has_status(answer, {200, 201, 204})) {
    throw ApiError::unexpected(fmt::format("the file upload failed with {}", status_error(answer)));
  }
}

}  // namespace

std::string ZoteroApi::download_file(const std::string& key) {
  if (!is_item_key(key)) throw no_file();
  HttpResponse answer = client_.api_request({.url = item_path(key) + "/file"}, download_cap);
  // The API may send the file itself instead of a redirect.
  if (answer.status == 200) return std::move(answer.body);
  if (answer.status == 404) throw no_file();
  if (!has_status(answer, {301, 302, 303, 307, 308})) {
    throw ApiError::unexpected(status_error(answer));
  }

  HttpResponse file = client_.storage_request({.url = redirect_address(answer)}, download_cap);
  if (file.status == 200) return std::move(file.body);
  throw ApiError::unexpected(fmt::format("the file download failed with {}", status_error(file)));
}

UploadOutcome ZoteroApi::upload_file(const std::string& key, std::string_view file_name,
                                     std::string_view contents, uint64_t mtime) {
  if (!is_item_key(key)) throw ApiError::unexpected("the attachment has no valid key");
  const std::string path = item_path(key);
  const std::string digest = md5_hex(contents);
  const std::string form = fmt::format("md5={}&filename={}&filesize={}&mtime={}", digest,
                                       form_encode(file_name), contents.size(), mtime);

  // Claims that the attachment has no file yet. Zotero answers 412 if it has one.
  HttpHeader precondition{"If-None-Match", "*"};
  HttpResponse answer = post_file_form(client_, path, form, precondition);
  // If the 412 comes without a stored digest to compare, `answer` stays as it is and `json_body`
  // below throws for its status.
  if (const auto stored = answer.status == 412 ? stored_digest(client_, path) : std::nullopt) {
    if (*stored == digest) return UploadOutcome::Exists;
    // Ties the replacement to the file whose digest was just read. If that file changes in
    // between, the second request fails too and ends in an error.
    precondition = {"If-Match", *stored};
    answer = post_file_form(client_, path, form, precondition);
  }
  if (answer.status == 413) return UploadOutcome::StorageFull;

  const Json granted = json_body(answer);
  const Json& exists = json_member(granted, "exists");
  // The flag is accepted as the number 1 or as true. There is then no authorization to read and
  // nothing to send.
  if (exists == true || json_unsigned(exists) == 1) return UploadOutcome::Exists;
  const UploadAuthorization authorization = read_authorization(granted);
  send_to_storage(client_, authorization, contents);

  // Until this request the storage has the bytes, but the attachment doesn't refer to them.
  answer = post_file_form(client_, path, "upload=" + form_encode(authorization.upload_key),
                          precondition);
  if (answer.status == 413) return UploadOutcome::StorageFull;
  if (!has_status(answer, {200, 204})) throw ApiError::unexpected(status_error(answer));
  return UploadOutcome::Uploaded;
}

}  // namespace orvu::zotero
