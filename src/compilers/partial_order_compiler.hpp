#pragma once

// PartialOrderCompiler: fixes, for every durative action, the order of the
// time points at which its statements and simulated effects happen.
//
// Removes: each action with time points both after its start (start + c) and
//   before its end (end - c) and a bounded duration, replaced by variants:
//   one per open range of durations between the meeting durations (where an
//   end-relative point meets a start-relative one) and one per meeting
//   duration at which no two of its writes fall on one fluent at one time.
//   Each variant keeps every statement but the duration constraints, plus a
//   normalised constraint confining it to its range or value.
// Keeps: every other action (the same object), declaration, statement and
//   metric (costs move onto the variants).
// Plans map back: each variant becomes its input action (duration_variants.hpp).

#include "compilers/duration_variants.hpp"

namespace dravo::model {

class PartialOrderCompiler : public DurationVariantsTransformer {
 public:
  explicit PartialOrderCompiler(const std::shared_ptr<ProblemInstanceImpl>& problem);
  ~PartialOrderCompiler() override;

 protected:
  void do_computation() override;

 private:
  struct Run;
  struct TimePoints;

  TimePoints analyse(Run& run, const ActionPtr& action) const;
  // Makes the variants of one action; false when it is to be carried over.
  bool sweep(Run& run, Output& output, const ActionPtr& action, const TimePoints& points);
  void point_variant(Run& run, Output& output, const ActionPtr& action, const TimePoints& points,
                     const rational& duration);
};

}  // namespace dravo::model
