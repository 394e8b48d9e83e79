/*
 * Turns the update server's JSON into the version, texts, address and signature for one platform.
 * It reads from the outside in, from the JSON as a whole to the platform's entry, and the first
 * thing wrong ends it with an Error. The signature is only carried along as text, not checked
 * here.
 */
#include "update/manifest.h"

#include "base/error.h"
#include "base/json.h"
#include "update/version.h"

namespace orvu {
namespace {

// A null counts as absent: an optional member then reads as empty text, a required one throws. A
// value of another type throws either way, so a number for the notes isn't passed over.
std::string text_member(const Json& object, const char* key, bool required) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) {
    if (required) throw Error("the update manifest has no {}", key);
    return {};
  }
  if (!found->is_string()) throw Error("the {} in the update manifest is not a text", key);
  return found->get<std::string>();
}

}  // namespace

std::string_view update_platform() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux";
#endif
}

UpdateManifest read_update_manifest(std::string_view json, std::string_view platform) {
  Json manifest;
  try {
    manifest = parse_json(json);
  } catch (const JsonError&) {
    throw Error("the update manifest is not JSON");
  }
  if (!manifest.is_object()) throw Error("the update manifest is not a JSON object");
  UpdateManifest read;
  read.version = text_member(manifest, "version", true);
  // Refused here, so that whoever compares versions later has one that parses.
  if (!parse_version(read.version))
    throw Error("the update manifest's version {} is not a version number", read.version);
  read.notes = text_member(manifest, "notes", false);
  read.date = text_member(manifest, "date", false);

  const auto platforms = manifest.find("platforms");
  if (platforms == manifest.end() || !platforms->is_object())
    throw Error("the update manifest lists no platforms");
  // The name is looked up exactly as given, so it must match the manifest's key letter for letter.
  const auto file = platforms->find(std::string(platform));
  if (file == platforms->end() || !file->is_object())
    throw Error("the update manifest has no file for {}", platform);
  read.url = text_member(*file, "url", true);
  // The member is named for what it holds, but a failure to find it is no failed check.
  if (!file->contains("signature") || !(*file)["signature"].is_string())
    throw Error("the update manifest's entry for {} is incomplete", platform);
  read.signature = (*file)["signature"].get<std::string>();
  return read;
}

}  // namespace orvu
