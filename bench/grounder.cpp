// Grounding a logistics-like problem: move(robot r, loc from, loc to) with
// the condition from != to, over R robots and L locations, so that R * L * L
// combinations are enumerated and R * L * (L - 1) ground actions kept. The
// largest size keeps more than 100,000 ground actions. The domain of each
// type is computed once per grounding, so no step is more than linear in the
// kept actions (the complexity fit is over N = kept actions); the measured
// time per action still rises with N, by the cache misses and fresh pages of
// a working set that outgrows the caches.
//
// Grounding a peg-solitaire-like problem: jump(from, over, to) needs the
// static in_line(from, over, to), whose initial values name every triple of
// L places on a line, true for 2 * (L - 2) of them. Nearly every combination
// is refused by the initial state, so the cost is in the initial values
// (the complexity fit is over N = L^3 initial values), not in the kept
// actions.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "compilers/grounder.hpp"
#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "model/model_factory.hpp"
#include "model/parameter.hpp"

namespace {

using dravo::Environment;
using dravo::Node;
using dravo::model::ParameterImpl;

std::shared_ptr<dravo::model::ProblemInstanceImpl> logistics(Environment& env, int robots,
                                                             int locations) {
  auto& mf = *env.model_factory;
  auto& ef = env.expression_factory;
  auto robot = mf.make_user_type("robot");
  auto loc = mf.make_user_type("loc");
  std::vector<std::shared_ptr<dravo::model::InstanceImpl>> objects;
  for (int i = 0; i < robots; ++i)
    objects.push_back(mf.make_instance(std::string("r").append(std::to_string(i)), robot));
  for (int i = 0; i < locations; ++i) {
    objects.push_back(mf.make_instance(std::string("l").append(std::to_string(i)), loc));
  }
  auto at = mf.make_fluent(
      "at", mf.make_boolean_type(), {},
      {std::make_shared<ParameterImpl>("r", robot), std::make_shared<ParameterImpl>("l", loc)});
  auto r = std::make_shared<ParameterImpl>("r", robot);
  auto from = std::make_shared<ParameterImpl>("from", loc);
  auto to = std::make_shared<ParameterImpl>("to", loc);
  Node* rr = ef.make_parameter_reference(r);
  Node* from_ref = ef.make_parameter_reference(from);
  Node* to_ref = ef.make_parameter_reference(to);
  Node* at_from = ef.make_fluent_reference(at, {rr, from_ref});
  Node* at_to = ef.make_fluent_reference(at, {rr, to_ref});
  Node* start = ef.make_point_interval(ef.make_start_anchor());
  Node* end = ef.make_point_interval(ef.make_end_anchor());
  auto move = mf.make_action(
      "move", {}, false, {r, from, to},
      {ef.make_temporal_expression(start, ef.make_not(ef.make_equals(from_ref, to_ref))),
       ef.make_temporal_expression(start, at_from),
       ef.make_temporal_expression(start, ef.make_assign(at_from, ef.make_boolean_constant(false))),
       ef.make_temporal_expression(end, ef.make_assign(at_to, ef.make_boolean_constant(true)))},
      {});
  return mf.make_problem_instance({move}, {at}, {}, objects, {robot, loc}, {}, {}, {});
}

// Each run grounds in a new environment, so that no run finds the nodes of
// an earlier one already made.
void BM_GroundMoveActions(benchmark::State& state) {
  const int robots = 10;
  const auto locations = static_cast<int>(state.range(0));
  std::size_t kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto env = std::make_unique<Environment>();
      auto problem = logistics(*env, robots, locations);
      state.ResumeTiming();
      auto grounder = std::make_unique<dravo::model::Grounder>(problem, false, true);
      kept = grounder->get_problem()->actions.size();
      state.PauseTiming();
      grounder.reset();
      problem.reset();
    }
    state.ResumeTiming();
  }
  state.counters["ground_actions"] = static_cast<double>(kept);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kept));
  state.SetComplexityN(static_cast<std::int64_t>(kept));
}
BENCHMARK(BM_GroundMoveActions)
    ->Arg(26)
    ->Arg(51)
    ->Arg(102)  // 10 * 102 * 101 = 103,020 ground actions
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

std::shared_ptr<dravo::model::ProblemInstanceImpl> places_in_line(Environment& env, int places) {
  auto& mf = *env.model_factory;
  auto& ef = env.expression_factory;
  auto place = mf.make_user_type("place");
  std::vector<std::shared_ptr<dravo::model::InstanceImpl>> objects;
  std::vector<Node*> refs;
  for (int i = 0; i < places; ++i) {
    objects.push_back(mf.make_instance(std::string("p").append(std::to_string(i)), place));
    refs.push_back(ef.make_instance_reference(objects.back()));
  }
  auto in_line = mf.make_fluent(
      "in_line", mf.make_boolean_type(), {},
      {std::make_shared<ParameterImpl>("x", place), std::make_shared<ParameterImpl>("y", place),
       std::make_shared<ParameterImpl>("z", place)});
  auto free = mf.make_fluent("free", mf.make_boolean_type(), {},
                             {std::make_shared<ParameterImpl>("x", place)});
  Node* start = ef.make_point_interval(ef.make_start_anchor());
  Node* end = ef.make_point_interval(ef.make_end_anchor());
  std::vector<Node*> statements;
  for (int x = 0; x < places; ++x) {
    for (int y = 0; y < places; ++y) {
      for (int z = 0; z < places; ++z) {
        const bool in_a_row = (y == x + 1 && z == y + 1) || (y == x - 1 && z == y - 1);
        statements.push_back(ef.make_temporal_expression(
            start, ef.make_assign(ef.make_fluent_reference(in_line, {refs[x], refs[y], refs[z]}),
                                  ef.make_boolean_constant(in_a_row))));
      }
    }
  }
  std::vector<std::shared_ptr<ParameterImpl>> parameters;
  std::vector<Node*> p;
  for (const char* name : {"from", "over", "to"}) {
    parameters.push_back(std::make_shared<ParameterImpl>(name, place));
    p.push_back(ef.make_parameter_reference(parameters.back()));
  }
  auto jump = mf.make_action(
      "jump", {}, false, parameters,
      {ef.make_temporal_expression(
           ef.make_open_interval(ef.make_start_anchor(), ef.make_end_anchor()),
           ef.make_fluent_reference(in_line, {p[0], p[1], p[2]})),
       ef.make_temporal_expression(start, ef.make_fluent_reference(free, {p[2]})),
       ef.make_temporal_expression(end, ef.make_assign(ef.make_fluent_reference(free, {p[0]}),
                                                       ef.make_boolean_constant(true)))},
      {});
  return mf.make_problem_instance({jump}, {in_line, free}, {}, objects, {place}, statements, {},
                                  {});
}

void BM_GroundJumpsInLine(benchmark::State& state) {
  const auto places = static_cast<int>(state.range(0));
  std::size_t kept = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto env = std::make_unique<Environment>();
      auto problem = places_in_line(*env, places);
      state.ResumeTiming();
      auto grounder = std::make_unique<dravo::model::Grounder>(problem, false, true, true);
      kept = grounder->get_problem()->actions.size();
      state.PauseTiming();
      grounder.reset();
      problem.reset();
    }
    state.ResumeTiming();
  }
  const auto initial_values = static_cast<std::int64_t>(places) * places * places;
  state.counters["ground_actions"] = static_cast<double>(kept);
  state.SetItemsProcessed(state.iterations() * initial_values);
  state.SetComplexityN(initial_values);
}
BENCHMARK(BM_GroundJumpsInLine)
    ->Arg(17)
    ->Arg(33)  // 35,937 initial values, as pegsol-2008's
    ->Arg(65)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace
