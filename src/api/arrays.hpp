#pragma once

// Arrays that C callers pass with a count: each element is checked and
// converted in array order, so the first bad element ends the call. A count
// of 0 or less is an empty list, and its array is not read.

#include <string>
#include <vector>

#include "api/border.hpp"

namespace dravo::api {

inline std::vector<std::string> text_list(const char* const* texts, int count) {
  std::vector<std::string> list;
  for (int i = 0; i < count; ++i) list.push_back(text_arg(texts[i]));
  return list;
}

// The objects of `count` handles, each through `convert` (to_X).
template <typename Handle, typename Convert>
auto handle_list(const Handle* handles, long count, Convert convert) {
  std::vector<decltype(convert(handles[0]))> list;
  for (long i = 0; i < count; ++i) list.push_back(convert(handles[i]));
  return list;
}

}  // namespace dravo::api
