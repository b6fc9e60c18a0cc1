/*
 * Returns quoted text cut to its first characters, marking any cut with "...".
 */
#include "core/shown_text.hpp"

namespace dravo {

std::string shown_text(std::string_view text, std::size_t shown) {
  if (text.size() <= shown) return std::string(text);
  std::string start(text.substr(0, shown));
  return start + "...";
}

}  // namespace dravo
