/*
 * Fills the effect table lazily, labelling in one pass every id from the table's current end up to
 * the count the interpreter has given out.
 */
#include "planners/temporal/effect_points.hpp"

#include "plans/temporal_network.hpp"

namespace dravo::tp::ftp {

void EffectPoints::learn(std::uint32_t id) {
  labels.get_label(id);  // refuses an id not given out
  const std::uint32_t known = labels.size();
  for (std::uint32_t i = static_cast<std::uint32_t>(effect.size()); i < known; ++i) {
    const EventKind kind = labels.get_label(i).first->kind();
    effect.push_back(kind == EFFECT || kind == SIMULATED_EFFECT ? 1 : 0);
  }
}

}  // namespace dravo::tp::ftp
