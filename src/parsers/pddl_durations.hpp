#pragma once

// Checks of the :duration of each action, once the whole text is read.
//
// Each part of a duration bounds ?duration: one that does not read it, as
// (= pos-3-0 1), would reach the type checker or the planners, which name
// neither file nor line.
//
// A duration that divides by a function which is 0 from the start and which
// no action changes, as (/ (dist ?a ?b) (speed)) with (= (speed) 0), cannot be
// computed for any step of its action: the planners would stop with a bare
// "Divide by zero." that names no step. The reader refuses it at the
// duration's line, naming the action and the divisor as the file writes
// them. A divisor with parameters is left to the planners: some of its
// values may be 0 for steps that no plan takes.

#include <string>
#include <vector>

namespace dravo {

struct Node;
class PddlParser;

// The :duration of an action as the text writes it.
struct PddlDuration {
  std::string action;  // the action's spelling
  int line;
  Node* duration;
};

// Refuses (ParserError at the duration's line) the first duration, by line,
// with a part that does not read ?duration.
void refuse_durations_without_duration(PddlParser& reader,
                                       const std::vector<PddlDuration>& durations);

// Refuses (ParserError at the duration's line) the first duration, by line,
// that divides by 0 as this header says. Expects the whole text read, its
// initial values noted in reader.initial_values().
void refuse_division_by_zero(PddlParser& reader, const std::vector<PddlDuration>& durations);

}  // namespace dravo
