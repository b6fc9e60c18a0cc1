#pragma once

// The timed happenings the forward temporal planner searches over.
//
// The planner turns every action, and every timed statement of the problem
// itself, into events once: the start and end of an action, its timed
// conditions (a point, or the opening and closing of an interval), its groups
// of timed assignments and its simulated effects. Events live as long as the
// planner that made them and are referred to by address; a search state holds
// instances of them as pairs (event, instance number).

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <set>

#include "expressions/node.hpp"

namespace dravo::model {
class ActionImpl;
class ExpressionFactory;
class ExpressionFreeVars;
struct SimulatedEffectImpl;
}  // namespace dravo::model

namespace dravo::tp {

enum EventKind : std::int32_t {
  START_PLAN = 0,
  END_PLAN = 1,
  START_ACTION = 2,
  END_ACTION = 3,
  CONDITION = 4,
  EFFECT = 5,
  SIMULATED_EFFECT = 6,
};

class Event {
 public:
  Event() = default;
  // `expression`: for START_ACTION the temporal expression of the conditions
  // at the start (or null); for CONDITION and EFFECT a temporal expression
  // over the interval or point with the condition or the conjunction of
  // assignments as its body. `pos`: the running number of the event among the
  // timed events of its action or of the problem. `start_time_point`: for the
  // closing of a condition over an interval, the event that opened it.
  Event(EventKind kind, Node* expression, std::shared_ptr<model::ActionImpl> action,
        std::shared_ptr<model::SimulatedEffectImpl> simulated_effect, unsigned long pos,
        bool start_durative, Event* start_time_point)
      : kind_(kind),
        expression_(expression),
        action_(std::move(action)),
        simulated_effect_(std::move(simulated_effect)),
        pos_(pos),
        start_durative_(start_durative),
        start_time_point_(start_time_point) {}

  const EventKind& kind() const { return kind_; }
  Node* expression() const { return expression_; }
  // By reference: the search asks for every pending event's action.
  const std::shared_ptr<model::ActionImpl>& action() const { return action_; }
  const std::shared_ptr<model::SimulatedEffectImpl>& simulated_effect() const {
    return simulated_effect_;
  }
  unsigned long pos() const { return pos_; }
  bool is_start_durative() const { return start_durative_; }
  Event* start_time_point() const { return start_time_point_; }
  // The event's position among the events of the table that made it, which
  // keys that table's per-event caches; npos for an event of no table.
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  std::size_t table_index() const { return table_index_; }
  void set_table_index(std::size_t index) { table_index_ = index; }

  // Only CONDITION events answer true: over an interval; open on the left
  // (or both sides); open on the right (or both sides).
  bool is_durative_condition(model::ExpressionFactory& factory) const;
  bool is_left_open_condition(model::ExpressionFactory& factory) const;
  bool is_right_open_condition(model::ExpressionFactory& factory) const;
  // The opening of a condition over an interval open on the left, and the
  // closing of one open on the right, read nothing at their instant: they are
  // no part of a happening there. (An effect that breaks the condition while
  // it is in force is refused all the same.)
  bool reads_nothing_where_due(model::ExpressionFactory& factory) const {
    if (is_start_durative()) return is_left_open_condition(factory);
    return start_time_point() != nullptr && is_right_open_condition(factory);
  }

 private:
  EventKind kind_ = START_PLAN;
  Node* expression_ = nullptr;
  std::shared_ptr<model::ActionImpl> action_;
  std::shared_ptr<model::SimulatedEffectImpl> simulated_effect_;
  unsigned long pos_ = 0;
  bool start_durative_ = false;
  Event* start_time_point_ = nullptr;
  std::size_t table_index_ = npos;
};

// The kind's name; SIMULATED_EFFECT and unknown values print nothing.
std::ostream& operator<<(std::ostream& out, const EventKind& kind);
// "(" kind [", " expression] [", " action name] [", start"] ")".
std::ostream& operator<<(std::ostream& out, const Event& event);

}  // namespace dravo::tp
