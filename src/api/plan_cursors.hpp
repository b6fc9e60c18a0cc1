#pragma once

// The iteration cursors over the steps of a plan. Each holds a reference to
// its plan, so that a walk over a plan whose every handle the caller has
// already released (a temporary plan, a plan dropped mid-walk) stays valid.

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "api/handles.hpp"
#include "plans/pot_plan.hpp"
#include "plans/time_triggered_plan.hpp"

namespace dravo::api {

// Ascending start time, then order of addition. The position within a start
// time's list is an index, so that steps added during the walk cannot
// invalidate the cursor.
class TimeTriggeredStepCursor : public Cursor {
 public:
  explicit TimeTriggeredStepCursor(std::shared_ptr<const TimeTriggeredPlan> plan)
      : plan_(std::move(plan)), time_(plan_->steps.begin()) {}

  // The step at the cursor, which then moves on; null at the end.
  std::shared_ptr<TimeTriggeredStep> next() {
    while (time_ != plan_->steps.end() && position_ >= time_->second.size()) {
      ++time_;
      position_ = 0;
    }
    if (time_ == plan_->steps.end()) return nullptr;
    return time_->second[position_++];
  }

 private:
  std::shared_ptr<const TimeTriggeredPlan> plan_;
  TimeTriggeredPlan::Steps::const_iterator time_;
  std::size_t position_ = 0;
};

// Over a set of steps of a partial-order plan (its steps, or the
// predecessors of one step), in the set's own order. The set is read when the
// cursor is made: a hashed set may rehash as it grows, which would leave an
// iterator into it dangling.
class PartialOrderStepCursor : public Cursor {
 public:
  PartialOrderStepCursor(std::shared_ptr<const POTPlan> plan, const POTPlan::StepSet& steps)
      : plan_(std::move(plan)), steps_(steps.begin(), steps.end()) {}

  // The step at the cursor, which then moves on; null at the end.
  std::shared_ptr<POTStep> next() {
    if (position_ >= steps_.size()) return nullptr;
    return steps_[position_++];
  }

 private:
  std::shared_ptr<const POTPlan> plan_;
  std::vector<std::shared_ptr<POTStep>> steps_;
  std::size_t position_ = 0;
};

}  // namespace dravo::api
