#pragma once

// The transformer chain of each consumer, in order of application. A step
// applies only when its condition holds on the problem compiled so far:
//
//   temporal planner  flattener (not flat), forall (quantifiers), free
//                     parameters, temporal uncertainty (uncertain durations),
//                     grounder(no fluents, prune unless "disable-prune-actions")
//                     (actions with parameters), sets, contains, empty
//                     conditions, partial order
//   best-first        the first five as above, grounder always pruning; sets
//   iterated width    flattener, forall, temporal uncertainty, grounder
//   SMT, validator    flattener, forall, temporal uncertainty; with sets only:
//                     grounder, then the set compiler
//   PDDL printer      flattener, intermediate effects; with sets only:
//                     grounder, then the set compiler
//   LTL encoder       flattener, forall, temporal uncertainty, grounder of
//                     fluents and constants too (anything with parameters), sets
//
// Every chain ends with refuse_unsupported(); the temporal planner's also
// refuses increase and decrease effects. With a custom heuristic, the
// temporal and best-first planners refuse a problem that needs the flattener
// or the set compiler.

#include <memory>

#include "compilers/transformer_chain.hpp"

namespace dravo::model {

// A planner whose states a caller reads (`custom_heuristic`,
// `states_read_by_caller`) keeps every atom; another's grounder leaves out the
// atoms nothing reads (unread_atoms.hpp).
TransformerChain temporal_planner_chain(const std::shared_ptr<ProblemInstanceImpl>& problem,
                                        bool custom_heuristic, bool states_read_by_caller = false);
TransformerChain best_first_planner_chain(const std::shared_ptr<ProblemInstanceImpl>& problem,
                                          bool custom_heuristic);
TransformerChain iterated_width_planner_chain(const std::shared_ptr<ProblemInstanceImpl>& problem);
TransformerChain smt_planner_chain(const std::shared_ptr<ProblemInstanceImpl>& problem);
TransformerChain validator_chain(const std::shared_ptr<ProblemInstanceImpl>& problem);
TransformerChain pddl_printer_chain(const std::shared_ptr<ProblemInstanceImpl>& problem);
TransformerChain ltl_encoder_chain(const std::shared_ptr<ProblemInstanceImpl>& problem);

// What no planner supports: InternalError "Continuous change is not
// supported!" or "Processes are not supported!".
void refuse_unsupported(const ProblemInstanceImpl& problem);

}  // namespace dravo::model
