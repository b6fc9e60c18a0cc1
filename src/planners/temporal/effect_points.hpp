#pragma once

// Which time points of the search's networks are effect instances, by id.
//
// The pruning of an opening reads the kind of every point of the new state's
// network, a few hundred points for every opening tried: a table by id
// answers with one load, where the interpreter's label costs a call and a
// read of the event. An id keeps its label for good, so the table only grows,
// up to the ids the interpreter has given out.

#include <cstdint>
#include <vector>

#include "planners/temporal/event.hpp"
#include "planners/temporal/todo_lists.hpp"
#include "plans/tn_interpreter.hpp"

namespace dravo::tp::ftp {

class EffectPoints {
 public:
  explicit EffectPoints(TNInterpreter<EventInstance>& interpreter) : labels(interpreter) {}
  EffectPoints(const EffectPoints&) = delete;
  EffectPoints& operator=(const EffectPoints&) = delete;

  // Whether the point of `id` is an effect's or a simulated effect's;
  // InternalError for an id the interpreter never gave out.
  bool operator()(std::uint32_t id) {
    if (id >= effect.size()) learn(id);
    return effect[id] != 0;
  }
  TNInterpreter<EventInstance>& interpreter() { return labels; }

 private:
  // Reads the kinds of every id given out so far, `id` among them.
  void learn(std::uint32_t id);

  TNInterpreter<EventInstance>& labels;
  std::vector<std::uint8_t> effect;  // by id: 1 for an effect
};

}  // namespace dravo::tp::ftp
