/*
 * Serves queued values first in, first out, and falls back to the generator, noting the range of
 * each request on the way.
 */
#include "random_script.h"

#include <deque>

#include "core/angles.h"

namespace {
std::deque<i32> Script;
std::vector<std::pair<i32, i32>> Ranges;
}

void script_random_values(std::initializer_list<i32> values) { Script.insert(Script.end(), values); }
void clear_random_script() {
  Script.clear();
  Ranges.clear();
}
const std::vector<std::pair<i32, i32>> &random_ranges_asked() { return Ranges; }
i32 random_script_left() { return static_cast<i32>(Script.size()); }

i32 random_between(i32 min, i32 max) {
  // Past 100000 entries ranges are no longer noted, which bounds the memory of long runs; values
  // are still returned.
  if (Ranges.size() < 100000) Ranges.emplace_back(min, max);
  if (Script.empty()) return random_between_generator(min, max);
  i32 v = Script.front();
  Script.pop_front();
  return v;
}
