#pragma once

// The learned heuristic: a neural-network model, read from a file, scores the
// simulator's state vector of a search state.
//
// The model takes one flat input of the simulator's state size and gives one
// value v, mapped to a heuristic value h:
//
// - value mode ("rlvalue"): h = 2 - v, so v = 3 marks a dead end; its
//   weight is 1, the search orders by h alone;
// - distance mode ("rldistance"): v = gamma^d reads as d steps to a goal, a
//   negative v as the same for a failure: v = 0 gives M, v >= 1 gives 0,
//   0 < v < 1 gives min(log v / log gamma, M), -1 < v < 0 gives
//   2M - min(log(-v) / log gamma, M) and v <= -1 gives 2M, with M the
//   simulator's maximum plan size and gamma the option "rlftp-gamma". Its
//   weight is the option "weight".

#include <string>

#include "neural/model.hpp"
#include "planners/classical/heuristic.hpp"

namespace dravo::tp {

namespace ftp {
class RLSimulator;
}

class RLHeuristic : public Heuristic {
 public:
  // Loads the model, running its embedded tests; a missing, malformed or
  // failing file throws neural::ModelError.
  RLHeuristic(Environment& env, ftp::RLSimulator& simulator, const std::string& model_path,
              bool value_mode);
  ~RLHeuristic() override;

  // `state` must be a state of the simulator's search.
  double operator()(const dravo::SearchState& state) override;
  double weight() const override;

  // The heuristic value of model output `v`.
  static double map_output(float v, bool value_mode, double max_plan_size, double gamma);

 private:
  ftp::RLSimulator& simulator;
  double gamma;
  neural::Model model;
  bool value_mode;
};

}  // namespace dravo::tp
