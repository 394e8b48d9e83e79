/*
 * Draws a page's title, description, site, addresses and main text from its HTML.
 * `read_page_content` does the parsing, and `extract_page_meta` then picks each detail from a list
 * of keys in order of preference, with fallbacks for some. Addresses are resolved against the base
 * the page declares, or else its own address. The main text comes from word counts over the tree
 * of containers, which rely on a parent having a lower id than its children.
 */
#include "research/page_meta.h"

#include <algorithm>

#include "base/text.h"
#include "base/url.h"

namespace orvu {
namespace {

std::optional<std::string> first_meta_value(const PageContent& page,
                                            std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const auto found = page.meta_values.find(key);
    // A blank value counts as missing, so an empty "og:title" doesn't hide a good "twitter:title"
    // behind it.
    if (found != page.meta_values.end() && !is_blank(found->second)) {
      return collapse_whitespace(found->second);
    }
  }
  return std::nullopt;
}

std::string link_value(const PageContent& page, const char* relation) {
  const auto found = page.link_values.find(relation);
  return found == page.link_values.end() ? "" : *found->second;
}

std::optional<Url> resolve_page_address(const std::optional<Url>& base, std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  auto url = base ? base->resolve(text) : Url::parse(text);
  // Keeps out addresses that resolve but aren't on the web, such as a "data:" image.
  return url && url->is_web() ? url : std::nullopt;
}

/// For each container, the words of the blocks inside it at any depth.
std::vector<std::size_t> container_word_totals(const PageContent& page) {
  std::vector<std::size_t> totals(page.containers.size());
  for (const TextBlock& block : page.blocks)
    totals[block.container] += split_words(block.text).size();
  // Going from the last id down adds each container's full total to its parent before the parent
  // is passed on. With own words 5, 10 and 30 in a chain 0, 1, 2, container 1 gets 40 and
  // container 0 gets 45. The list must hold at least the whole page, or the start index would wrap
  // around.
  for (std::size_t id = totals.size() - 1; id > 0; --id) {
    totals[page.containers[id].parent] += totals[id];
  }
  return totals;
}

/// The deepest container with at least 60 % of the words of the fullest one.
ContainerId main_container(const PageContent& page) {
  constexpr std::size_t min_main_words = 40;
  auto totals = container_word_totals(page);
  // The whole page contains every word and would always be the fullest, so it is taken out of the
  // comparison.
  totals[whole_page] = 0;
  const std::size_t most = std::ranges::max(totals);
  if (most < min_main_words) return whole_page;

  const auto rank = [&](ContainerId id) {
    return std::pair(page.containers[id].depth, totals[id]);
  };
  ContainerId chosen = whole_page;
  for (ContainerId id = 1; id < totals.size(); ++id) {
    // Whole-number form of the 60 % rule: with 100 words at most, 60 qualifies and 59 doesn't.
    // Depth ranks before words, so an inner container with 70 words beats the outer one with 100;
    // on a full tie the later one wins.
    if (totals[id] * 10 >= most * 6 && rank(id) >= rank(chosen)) chosen = id;
  }
  return chosen;
}

std::deque<TextBlock> take_main_content(PageContent& page) {
  const ContainerId chosen = main_container(page);
  std::vector<bool> is_main(page.containers.size());
  // Children have higher ids than their parents, so one pass from the chosen container on marks
  // all its descendants.
  for (ContainerId id = chosen; id < is_main.size(); ++id) {
    is_main[id] = id == chosen || is_main[page.containers[id].parent];
  }
  std::erase_if(page.blocks, [&](const TextBlock& block) { return !is_main[block.container]; });
  return std::move(page.blocks);
}

}  // namespace

PageMeta extract_page_meta(std::string_view html, std::string_view page_address) {
  PageContent page = read_page_content(html);
  auto base = Url::parse(page_address);
  // Has to be settled before the addresses below are resolved, as the lambda reads `base` when it
  // is called. A declared base may itself be relative to the page's address.
  if (auto declared = resolve_page_address(base, link_value(page, "base"))) base = declared;

  const auto address_from = [&](std::initializer_list<const char*> keys, const char* relation) {
    // The link is used only when no meta value exists; a meta value that doesn't resolve gives no
    // address.
    const auto text = first_meta_value(page, keys).value_or(link_value(page, relation));
    const auto url = resolve_page_address(base, text);
    return url ? std::optional(url->text()) : std::nullopt;
  };

  PageMeta meta;
  meta.url = address_from({"og:url"}, "canonical");
  meta.image = address_from({"og:image:secure_url", "og:image", "og:image:url", "twitter:image",
                             "twitter:image:src", "image", "thumbnailurl"},
                            "image_src");
  meta.title = first_meta_value(page, {"og:title", "twitter:title", "citation_title", "dc.title"});
  if (!meta.title) meta.title = page.title;
  meta.description = first_meta_value(
      page, {"og:description", "twitter:description", "description", "dc.description"});
  meta.site = first_meta_value(page, {"og:site_name", "application-name", "twitter:site"});
  // A "twitter:site" value is usually a handle, so "@memoirs" becomes "memoirs".
  if (meta.site) meta.site->erase(0, meta.site->find_first_not_of('@'));
  if (!meta.site) meta.site = get_site_from_url(page_address);
  // Moves the blocks out of `page`, so nothing after this may read them.
  meta.blocks = take_main_content(page);
  return meta;
}

std::optional<std::string> get_site_from_url(std::string_view address) {
  const auto url = Url::parse(address);
  if (!url || !url->host || url->host->empty()) return std::nullopt;
  std::string_view host = *url->host;
  consume_prefix(host, "www.");
  return std::string(host);
}

}  // namespace orvu
