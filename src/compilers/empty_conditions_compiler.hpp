#pragma once

// EmptyConditionsCompiler: leaves no durative condition of an action over an
// empty interval.
//
// Removes: conditions over [start + c1, start + c2] or [end - c1, end - c2]
//   that are empty whatever the duration, and each action whose conditions
//   over [start + c1, end - c2] are empty for short durations, replaced by one
//   variant per range of durations between the thresholds c1 + c2; a variant
//   carries exactly the conditions that are non-empty over its whole range and
//   a normalised duration constraint confining it to that range.
// Keeps: every other statement, declaration, metric (costs move onto the
//   variants). When no action needed a split, the input actions themselves.
// Plans map back: each variant becomes its input action (duration_variants.hpp).

#include "compilers/duration_variants.hpp"

namespace dravo::model {

class EmptyConditionsCompiler : public DurationVariantsTransformer {
 public:
  explicit EmptyConditionsCompiler(const std::shared_ptr<ProblemInstanceImpl>& problem);
  ~EmptyConditionsCompiler() override;

 protected:
  void do_computation() override;

 private:
  struct Run;
  struct Classified;

  Classified classify(Run& run, const ActionPtr& action) const;
  // Makes the variants of one action; true when that changed the problem.
  bool split(Run& run, Output& output, const ActionPtr& action);
};

}  // namespace dravo::model
