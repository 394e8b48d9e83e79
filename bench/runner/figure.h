// For the files of bench/ named *_bench.cpp: each is a program that reports its figures.
#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

namespace orvu::bench {

/// One measurement. Less is always better; `target` is the most that is acceptable.
struct Figure {
  std::string name;
  double value = 0;
  std::string unit;
  double target = 0;
  std::string yardstick = {};
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Figure, name, value, unit, target, yardstick)

inline void report(const Figure& figure) {
  std::cout << nlohmann::json(figure) << std::endl;
}

/// How long one run of `work` takes, in milliseconds.
template <typename Work>
double elapsed_ms(Work&& work) {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

inline double median(std::vector<double> times) {
  std::ranges::sort(times);
  return times[times.size() / 2];
}

/// The median time of `work` in milliseconds, after one run to warm up.
template <typename Work>
double median_time(Work work, size_t runs = 9) {
  work();
  std::vector<double> times(runs);
  for (double& time : times) time = elapsed_ms(work);
  return median(std::move(times));
}

}  // namespace orvu::bench
