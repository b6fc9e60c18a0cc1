// Problem transformations: each call builds its transformer, takes the
// problem it computes and lets it go, so plans of the result cannot be mapped
// back through the interface and nothing is reused between calls.

#include <memory>
#include <string>
#include <utility>

#include "api/border.hpp"
#include "api/handles.hpp"
#include "compilers/bounder.hpp"
#include "compilers/flattener.hpp"
#include "compilers/grounder.hpp"
#include "compilers/intermediate_effects_compiler.hpp"
#include "compilers/temporal_uncertainty_compiler.hpp"
#include "compilers/usertype_fluents_compiler.hpp"
#include "core/environment.hpp"
#include "core/plan_epsilon.hpp"
#include "dravo/api/dravo.h"
#include "model/problem_instance.hpp"

using dravo::api::guard;
using dravo::api::make_problem_handle;
using dravo::api::to_problem;

extern "C" {

dravo_problem dravo_problem_flatten(dravo_problem problem) {
  return guard(dravo_problem{}, [&] {
    // get_problem runs the flattening on this first call; the flattener is destroyed when the
    // lambda returns, and only its output problem survives.
    dravo::model::Flattener flattener(to_problem(problem));
    return make_problem_handle(flattener.get_problem());
  });
}

// Only 1 switches a flag on.
dravo_problem dravo_problem_ground(dravo_problem problem, int ground_fluents, int prune_actions) {
  return guard(dravo_problem{}, [&] {
    // Both flags are fixed at construction, before get_problem computes anything.
    dravo::model::Grounder grounder(to_problem(problem), ground_fluents == 1, prune_actions == 1);
    return make_problem_handle(grounder.get_problem());
  });
}

dravo_problem dravo_problem_bound(dravo_problem problem, dravo_problem bounding_problem) {
  return guard(dravo_problem{}, [&] {
    // The bounding problem supplies the objects of the output; the input must already be flat, or
    // get_problem throws.
    auto bounding = to_problem(bounding_problem);
    dravo::model::Bounder bounder(to_problem(problem), std::move(bounding));
    return make_problem_handle(bounder.get_problem());
  });
}

dravo_problem dravo_problem_temporal_uncertainty_compiler(dravo_problem problem) {
  return guard(dravo_problem{}, [&] {
    dravo::model::TemporalUncertaintyCompiler compiler(to_problem(problem));
    return make_problem_handle(compiler.get_problem());
  });
}

dravo_problem dravo_problem_intermediate_effects_compiler(dravo_problem problem) {
  return guard(dravo_problem{}, [&] {
    auto input = to_problem(problem);
    // The epsilon is read from the input's environment configuration at the time of this call, so
    // later configuration changes do not reach this output.
    dravo::model::IntermediateEffectsCompiler compiler(
        input, dravo::plan_epsilon(input->environment().configuration));
    return make_problem_handle(compiler.get_problem());
  });
}

dravo_problem dravo_problem_usertype_fluents_compiler(dravo_problem problem) {
  return guard(dravo_problem{}, [&] {
    // Like the other transformations here, the compiler is built, asked once for its output and
    // then dropped.
    dravo::model::UserTypeFluentsCompiler compiler(to_problem(problem));
    return make_problem_handle(compiler.get_problem());
  });
}

}  // extern "C"
