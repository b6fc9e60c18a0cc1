#pragma once

// The common base of the two plan kinds: the time-triggered plan (steps at
// absolute start times, time_triggered_plan.hpp) and the partial-order
// temporal plan (steps with delays and precedences, pot_plan.hpp). Plans are
// always held through shared pointers; steps are immutable and may be shared
// by several plans. Either kind converts into the other through a constructor
// that takes any plan.

#include <iosfwd>
#include <string>

#include "core/env_object.hpp"

namespace dravo {

class Plan : public EnvObject {
 public:
  explicit Plan(Environment& env) : EnvObject(env) {}
  ~Plan() override;

  // Number of steps.
  virtual unsigned long size() const = 0;
  // The name of the plan kind.
  virtual std::string kind() const = 0;
  // Writes the plan's text; returns the stream.
  virtual std::ostream& print(std::ostream& out) const = 0;

  Environment& environment() const { return env_; }
};

inline std::ostream& operator<<(std::ostream& out, const Plan& plan) {
  return plan.print(out);
}

}  // namespace dravo
