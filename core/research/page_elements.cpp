/*
 * Sorts HTML elements by what they mean for a page's readable text, using fixed tables of names,
 * roles and words. The block and void tests are plain lookups by element name. The furniture test
 * goes from the element name to the exemptions and then to attributes, and the first rule that
 * applies decides. The tables hold lower-case literals and are matched exactly, so element names
 * have to arrive in lower case.
 */
#include "research/page_elements.h"

#include <algorithm>
#include <unordered_set>

#include "base/text.h"

namespace orvu {
namespace {

using Names = std::unordered_set<std::string_view>;

const Names block_boundaries{
    "p",  "div", "section", "article", "main",       "h1",     "h2",    "h3", "h4",   "h5",
    "h6", "li",  "ul",      "ol",      "blockquote", "pre",    "table", "tr", "td",   "th",
    "dl", "dt",  "dd",      "figure",  "figcaption", "header", "hr",    "br", "body", "caption"};

const Names void_elements{"hr",    "col",   "img",   "wbr",   "area",  "base",
                          "embed", "input", "param", "track", "source"};

const Names skipped_elements{"svg",    "nav",    "math",     "form",     "head",
                             "style",  "aside",  "video",    "audio",    "script",
                             "footer", "button", "select",   "iframe",   "canvas",
                             "dialog", "object", "noscript", "template", "textarea"};

const Names skipped_roles{"menu",   "alert",      "banner",      "search",
                          "dialog", "navigation", "contentinfo", "complementary"};

// These match whole words of a class or id, not parts of them: "nav" doesn't cover "navigate",
// which is why variants such as "cookie" and "cookies" both stand here.
const Names skip_words{"nav",         "ads",         "menu",         "share",      "promo",
                       "navbar",      "footer",      "cookie",       "social",     "advert",
                       "sidebar",     "cookies",     "consent",      "sharing",    "related",
                       "comments",    "subscribe",   "navigation",   "newsletter", "breadcrumb",
                       "editsection", "breadcrumbs", "advertisement"};

// Anything but ASCII letters and digits separates words, so "Site-Nav_top" becomes "site nav top"
// and matches on "nav". A missing attribute gives no words and so no match.
bool has_skip_word(const HtmlToken& tag, std::string_view attribute) {
  std::string words = ascii_lower(tag.attribute(attribute).value_or(""));
  std::ranges::replace_if(words, std::not_fn(is_ascii_alphanumeric), ' ');
  return std::ranges::any_of(split_words(words),
                             [](auto word) { return skip_words.contains(word); });
}

}  // namespace

bool is_block_boundary(std::string_view name) {
  return block_boundaries.contains(name);
}

bool is_void_element(std::string_view name) {
  return void_elements.contains(name);
}

bool is_content_container(const HtmlToken& tag) {
  return is_one_of(tag.name, {"article", "main"}) || tag.attribute("role") == "main" ||
         tag.attribute("itemprop") == "articleBody";
}

bool is_page_furniture(const HtmlToken& tag, bool in_container) {
  // These names are left out whatever their attributes say. A header inside an article usually
  // carries its title, so it goes only when no container lies around it.
  if (skipped_elements.contains(tag.name) || (tag.name == "header" && !in_container)) return true;
  // The exemption has to come before the attribute checks: a body with the class "has-sidebar"
  // would otherwise match on "sidebar" and take the whole page's text with it.
  if (tag.attributes.empty() || is_content_container(tag) ||
      is_one_of(tag.name, {"html", "body"})) {
    return false;
  }
  // For "hidden" the presence of the attribute counts, not its value, while "aria-hidden" has to
  // say "true".
  return tag.attribute("hidden") || tag.attribute("aria-hidden") == "true" ||
         skipped_roles.contains(ascii_lower(trim(tag.attribute("role").value_or("")))) ||
         has_skip_word(tag, "class") || has_skip_word(tag, "id");
}

}  // namespace orvu
