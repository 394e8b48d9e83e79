/*
 * Reads the commands of the preamble once and collects the class options, babel's options and
 * polyglossia's main language. The choice falls after the scan: polyglossia's language wins, then
 * babel's `main` option, then the last option that the table of languages knows, and "en" is left
 * for everything else. `Languages` turns names into tags from embedded JSON, which is parsed again
 * for each call.
 */
#include "convert/export/document_language.h"

#include <optional>
#include <vector>

#include "base/embedded.h"
#include "base/json.h"
#include "base/text.h"
#include "tex/command_scanner.h"

namespace orvu {

std::span<const EmbeddedFile> convert_data();

namespace {

std::vector<std::string_view> options_of(std::optional<std::string_view> list) {
  std::vector<std::string_view> options;
  if (!list) return options;
  for (const std::string_view option : split(*list, ",")) {
    if (!trim(option).empty()) options.push_back(trim(option));
  }
  return options;
}

/// The value of `key=value` among `options`.
std::optional<std::string_view> option_value(const std::vector<std::string_view>& options,
                                             std::string_view key) {
  // The last one wins: `variant=uk,variant=us` gives "us".
  std::optional<std::string_view> value;
  for (const std::string_view option : options) {
    const auto parts = split_once(option, "=");
    if (parts && trim(parts->first) == key) value = trim(parts->second);
  }
  return value;
}

class Languages {
 public:
  Languages() : data_(parse_json(embedded_file(convert_data(), "languages.json"))) {}

  // A variant that the table lacks falls back to the plain name, and a name that it lacks gives
  // nothing.
  std::optional<std::string> tag(std::string_view name, std::string_view variant = {}) const {
    const Json& variants = data_["variants"];
    const std::string key(name);
    if (!variant.empty() && variants.contains(key) && variants[key].contains(std::string(variant)))
      return variants[key][std::string(variant)].get<std::string>();
    if (data_["names"].contains(key)) return data_["names"][key].get<std::string>();
    return std::nullopt;
  }

 private:
  Json data_;
};

}  // namespace

std::string document_language(std::string_view main_text) {
  // Without `\begin{document}` this is `npos`, and the whole text is scanned.
  const size_t body = main_text.find("\\begin{document}");
  CommandScanner scanner(main_text.substr(0, body));
  const Languages languages;

  std::vector<std::string_view> class_options;
  // Unset and empty differ: babel loaded without options still takes its language from the class
  // options, which count for nothing when babel isn't loaded.
  std::optional<std::vector<std::string_view>> babel_options;
  std::optional<std::string> polyglossia;
  while (const auto command = scanner.next_command()) {
    if (*command == "documentclass") {
      class_options = options_of(scanner.read_arguments().optional);
    } else if (is_one_of(*command, {"usepackage", "RequirePackage"})) {
      const auto arguments = scanner.read_arguments();
      const auto packages = options_of(arguments.mandatory);
      if (std::ranges::find(packages, "babel") != packages.end())
        babel_options = options_of(arguments.optional);
    } else if (is_one_of(*command, {"setmainlanguage", "setdefaultlanguage"})) {
      const auto arguments = scanner.read_arguments();
      if (!arguments.mandatory) continue;
      const auto variant = option_value(options_of(arguments.optional), "variant");
      // A language without a tag leaves this empty, so that babel or the default decides.
      polyglossia = languages.tag(trim(*arguments.mandatory), variant.value_or(""));
    }
  }
  if (polyglossia) return *polyglossia;
  if (!babel_options) return "en";

  // The class's options reach babel too, before its own; the last language is the main one.
  std::vector<std::string_view> options = class_options;
  options.insert(options.end(), babel_options->begin(), babel_options->end());
  if (const auto main = option_value(options, "main")) {
    if (const auto tag = languages.tag(*main)) return *tag;
  }
  // Options that aren't languages have no tag and are passed over. With the class options
  // `ngerman,12pt` and babel without its own, `12pt` is tried first and then `ngerman`.
  for (auto option = options.rbegin(); option != options.rend(); ++option) {
    if (const auto tag = languages.tag(*option)) return *tag;
  }
  return "en";
}

}  // namespace orvu
