/*
 * Derives the name and the media type under which a card's file goes to Zotero from the stored
 * path and its extension.
 */
#include "research/zotero/mapping/attachment_names.h"

#include <map>

#include "base/text.h"

namespace orvu::zotero {

std::string attachment_file_name(const Card& card) {
  if (!card.file) return "";
  std::string_view name = split(*card.file, "/").back();
  // For the card c1, "files/c1-paper.pdf" becomes "paper.pdf".
  consume_prefix(name, card.id + "-");
  return std::string(name);
}

std::string attachment_content_type(std::string_view file_name) {
  static const std::map<std::string, const char*> types = {
      {"pdf", "application/pdf"}, {"png", "image/png"},  {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},     {"gif", "image/gif"},  {"webp", "image/webp"},
      {"svg", "image/svg+xml"},   {"tif", "image/tiff"}, {"tiff", "image/tiff"},
      {"heic", "image/heic"},     {"txt", "text/plain"}, {"md", "text/plain"},
      {"htm", "text/html"},       {"html", "text/html"}, {"csv", "text/csv"},
      {"zip", "application/zip"}};
  const auto parts = split(file_name, ".");
  // A name without a dot has no extension, so a file called just "pdf" gets the general type. Only
  // the last part counts, in any case: "scan.v2.PDF" is a PDF.
  const auto found = parts.size() > 1 ? types.find(ascii_lower(parts.back())) : types.end();
  return found == types.end() ? "application/octet-stream" : found->second;
}

}  // namespace orvu::zotero
