#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orvu {

/// The stack of open elements that a reader of HTML tokens keeps. `Element` has a `name`, by which
/// it is found in constant time, so that stray end tags under deep nesting cost nothing.
template <typename Element>
class OpenElements {
 public:
  std::size_t size() const { return elements_.size(); }
  bool empty() const { return elements_.empty(); }
  Element& innermost() { return elements_.back(); }

  /// How many elements lie around the innermost one called `name`; none when none is open.
  std::optional<std::size_t> depth_of(const std::string& name) const {
    const auto found = depths_.find(name);
    if (found == depths_.end() || found->second.empty()) return std::nullopt;
    return found->second.back();
  }

  void push(Element element) {
    depths_[element.name].push_back(elements_.size());
    elements_.push_back(std::move(element));
  }

  Element pop() {
    Element element = std::move(elements_.back());
    elements_.pop_back();
    depths_[element.name].pop_back();
    return element;
  }

 private:
  std::vector<Element> elements_;
  std::unordered_map<std::string, std::vector<std::size_t>> depths_;
};

}  // namespace orvu
