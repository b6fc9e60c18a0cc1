/*
 * Compares start times first; at equal starts an excluded start comes first, then a non-effect
 * before an effect.
 */
#include "compilers/event.hpp"

namespace dravo {

bool event_cmp(const Event& a, const Event& b) {
  if (a.start < b.start) return true;
  if (a.start > b.start) return false;
  if (a.start_included != b.start_included) return !a.start_included;
  return !a.is_effect && b.is_effect;
}

}  // namespace dravo
