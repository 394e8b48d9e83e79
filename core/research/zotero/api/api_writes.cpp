/*
 * Creates, updates, trashes and restores items, and creates collections. Posted lists come back as
 * one answer that names each entry's result by its index, which `item_outcome` turns into a
 * `WriteOutcome`. Trashing and restoring share `patch_deleted` and differ in how they read its
 * status. Conflicts and refused entries are returned as values, while failures of a whole request
 * are thrown.
 */
#include "research/zotero/api/api.h"
#include "research/zotero/api/batches.h"
#include "research/zotero/json_values.h"

namespace orvu::zotero {
namespace {

// `path` is relative to the API, since the client puts its address in front.
HttpRequest json_request(std::string method, std::string path, const Json& body) {
  return {
      std::move(method), std::move(path), {{"Content-Type", "application/json"}}, dump_json(body)};
}

/// What the answer to a write says under `part` of the request's entry `index`; null for nothing.
const Json& write_outcome(const Json& answer, std::string_view part, size_t index) {
  // The answer's parts are objects keyed by the index as text, so entry 2 of "failed" is found
  // under "failed", then "2".
  return json_member(json_member(answer, part), std::to_string(index));
}

std::string failure_message(const Json& failure, const char* fallback) {
  return json_string(json_member(failure, "message")).value_or(fallback);
}

// Looks for the entry under "successful", "unchanged" and "failed" in turn. An entry found in none
// of them counts as failed, so each sent item still gets an outcome.
WriteOutcome item_outcome(const Json& answer, size_t index, const Json& sent,
                          uint64_t library_version) {
  if (const Json& saved = write_outcome(answer, "successful", index); !saved.is_null()) {
    if (auto item = parse_item(saved)) return Saved{std::move(*item)};
    return Failed{"Zotero accepted the item but didn't return it."};
  }
  if (const auto key = json_string(write_outcome(answer, "unchanged", index))) {
    // An unchanged entry brings back just its key. The version is the one that was sent: an item
    // sent with version 12 keeps 12, and one without a usable version gets the library's.
    const Json& version = json_member(sent, "version");
    const bool has_version = version.is_number_integer() && version >= 0;
    return Saved{{*key, sent, has_version ? version.get<uint64_t>() : library_version}, true};
  }
  if (const Json& failure = write_outcome(answer, "failed", index); !failure.is_null()) {
    // A 412 on a single entry means that this item is newer in Zotero; the other entries of the
    // request may still have been saved.
    if (json_unsigned(json_member(failure, "code")) == 412) return Conflict{};
    return Failed{failure_message(failure, "Zotero didn't save the item.")};
  }
  return Failed{"Zotero didn't report what happened to the item."};
}

// Built from what is known here, as the item's other fields aren't fetched. `data` therefore holds
// just these two.
Saved trashed_item(const std::string& key, uint64_t version) {
  return {{key, Json{{"deleted", 1}, {"key", key}}, version}};
}

}  // namespace

Collection ZoteroApi::create_collection(const std::string& name,
                                        const std::optional<std::string>& parent) {
  // Zotero marks a collection without a parent by false. The collection goes out as a list of one,
  // so its outcome is at index 0.
  const Json wanted = {{"name", name}, {"parentCollection", parent ? Json(*parent) : Json(false)}};
  const Json answer = json_body(client_.api_request(
      json_request("POST", library_path_ + "/collections", Json::array({wanted}))));
  if (auto made = parse_collection(write_outcome(answer, "successful", 0))) return *made;
  throw ApiError::unexpected(
      failure_message(write_outcome(answer, "failed", 0), "Zotero didn't create the collection."));
}

std::vector<WriteOutcome> ZoteroApi::post_items(std::span<const Json> items) {
  std::vector<WriteOutcome> outcomes;
  for_each_batch(items, [&](std::span<const Json> batch) {
    const HttpResponse response = client_.api_request(
        json_request("POST", library_path_ + "/items", Json::array_t(batch.begin(), batch.end())));
    if (response.status == 413) throw ApiError::unexpected("the batch of items was too large");
    // The whole request was refused, so each of its items gets a conflict. That keeps the outcomes
    // in step with `items`.
    if (response.status == 412) {
      outcomes.insert(outcomes.end(), batch.size(), Conflict{});
      return;
    }
    const Json answer = json_body(response);
    const uint64_t version = last_modified_version(response).value_or(0);
    // The index starts at 0 in each batch: of 120 items, the last is entry 19 of the third answer.
    for (size_t index = 0; index < batch.size(); ++index) {
      outcomes.push_back(item_outcome(answer, index, batch[index], version));
    }
  });
  return outcomes;
}

// With the version header Zotero answers 412 instead of writing if the item has changed since.
// That status is returned for the caller to judge; a refused key or a throttled request throws
// before.
HttpResponse ZoteroApi::patch_deleted(const std::string& key, uint64_t version, int deleted) {
  HttpRequest request = json_request("PATCH", item_path(key), {{"deleted", deleted}});
  request.headers.push_back({"If-Unmodified-Since-Version", std::to_string(version)});
  return client_.api_request(std::move(request));
}

WriteOutcome ZoteroApi::patch_item(const std::string& key, uint64_t version) {
  // Treated like the 404 below: an item that Zotero can't know needs no trashing.
  if (!is_item_key(key)) return trashed_item(key, version);
  const HttpResponse answer = patch_deleted(key, version, 1);
  if (answer.status == 200 || answer.status == 204 || answer.status == 404) {
    // The write raises the version, so the header's value is what the next write must be based on.
    // An answer without one leaves `version`.
    return trashed_item(key, last_modified_version(answer).value_or(version));
  }
  if (answer.status == 412) return Conflict{};
  return Failed{status_error(answer)};
}

RestoreOutcome ZoteroApi::restore_item(const std::string& key, uint64_t version) {
  if (!is_item_key(key)) return Gone{};
  const HttpResponse answer = patch_deleted(key, version, 0);
  if (answer.status == 200 || answer.status == 204) {
    return Saved{
        {key, Json{{"deleted", 0}, {"key", key}}, last_modified_version(answer).value_or(version)}};
  }
  // Unlike in `patch_item`, a missing item is a result of its own, because there is nothing left
  // to restore.
  if (answer.status == 404) return Gone{};
  if (answer.status == 412) return Conflict{};
  return Failed{status_error(answer)};
}

}  // namespace orvu::zotero
