#pragma once

// Ground classical tasks generated in code for the heuristic and search
// benchmarks: Boolean fluents over objects, ground actions (no parameters)
// with conditions at start and effects at end, a fluent index, an initial
// state and a goal in DNF.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/environment.hpp"
#include "expressions/expression_factory.hpp"
#include "model/action.hpp"
#include "model/fluent.hpp"
#include "model/instance.hpp"
#include "model/model_factory.hpp"
#include "model/parameter.hpp"
#include "model/problem_instance.hpp"
#include "model/user_type.hpp"
#include "planners/classical/classical_action.hpp"
#include "plans/search_state.hpp"

namespace dravo::bench {

class GroundTask {
 public:
  GroundTask() : mf(*env.model_factory), ef(env.expression_factory) {}
  GroundTask(const GroundTask&) = delete;
  GroundTask& operator=(const GroundTask&) = delete;

  std::shared_ptr<model::UserTypeImpl> type(const std::string& name) {
    types.push_back(mf.make_user_type(name));
    return types.back();
  }
  Node* object(const std::string& name, const std::shared_ptr<model::UserTypeImpl>& t) {
    objects.push_back(mf.make_instance(name, t));
    return ef.make_instance_reference(objects.back());
  }
  std::shared_ptr<model::FluentImpl> fluent(
      const std::string& name, const std::vector<std::shared_ptr<model::UserTypeImpl>>& args) {
    std::vector<std::shared_ptr<model::ParameterImpl>> parameters;
    for (std::size_t i = 0; i < args.size(); ++i) {
      parameters.push_back(std::make_shared<model::ParameterImpl>("x" + std::to_string(i), args[i]));
    }
    fluents.push_back(mf.make_fluent(name, mf.make_boolean_type(), {}, parameters));
    return fluents.back();
  }
  // The ground reference, indexed on first use.
  Node* ref(const std::shared_ptr<model::FluentImpl>& f, const std::vector<Node*>& args) {
    Node* r = ef.make_fluent_reference(f, args);
    index.emplace(r, index.size());
    return r;
  }
  Node* at_start(Node* e) {
    return ef.make_temporal_expression(ef.make_point_interval(ef.make_start_anchor()), e);
  }
  Node* at_end(Node* e) {
    return ef.make_temporal_expression(ef.make_point_interval(ef.make_end_anchor()), e);
  }
  void action(const std::string& name, const std::vector<Node*>& pre,
              const std::vector<Node*>& add, const std::vector<Node*>& del) {
    std::vector<Node*> body;
    for (Node* c : pre) body.push_back(at_start(c));
    for (Node* a : add) body.push_back(at_end(ef.make_assign(a, ef.make_boolean_constant(true))));
    for (Node* d : del) body.push_back(at_end(ef.make_assign(d, ef.make_boolean_constant(false))));
    actions.push_back(mf.make_action(name, {}, false, {}, body, {}));
  }

  // Call once every fluent and action exists; `holds` are the true references.
  void finish(const std::vector<Node*>& holds, const std::vector<Node*>& goal) {
    problem = mf.make_problem_instance(actions, fluents, {}, objects, types, {}, {}, {});
    for (const auto& a : actions) classical.emplace_back(problem, a);
    initial = std::make_unique<SearchState>(state(holds));
    goal_dnf = {std::unordered_set<Node*>(goal.begin(), goal.end())};
  }
  SearchState state(const std::vector<Node*>& holds) const {
    SearchState s(index.size(), 0);
    for (const auto& [r, slot] : index) s.override_value(index, r, ef.make_boolean_constant(false));
    for (Node* r : holds) s.override_value(index, r, ef.make_boolean_constant(true));
    return s;
  }

  Environment env;
  model::ModelFactory& mf;
  model::ExpressionFactory& ef;
  std::vector<std::shared_ptr<model::UserTypeImpl>> types;
  std::vector<std::shared_ptr<model::InstanceImpl>> objects;
  std::vector<std::shared_ptr<model::FluentImpl>> fluents;
  std::vector<std::shared_ptr<model::ActionImpl>> actions;
  std::shared_ptr<model::ProblemInstanceImpl> problem;
  std::vector<ClassicalAction> classical;
  FluentIndex index;
  std::unique_ptr<SearchState> initial;
  DnfCondition goal_dnf;
};

// A truck on a k by k grid of cells and `packages` packages: move between
// neighbouring cells, load and unload a package where the truck is. Package
// i starts at cell (i, 0) and must reach cell (k-1-i, k-1) (wrapped).
// States along the walk: the truck follows the rows in a snake and carries
// every third package.
struct Transport {
  Transport(int k, int packages) : k(k) {
    auto cell_t = task.type("cell");
    auto pkg_t = task.type("package");
    for (int r = 0; r < k; ++r) {
      for (int c = 0; c < k; ++c) {
        cells.push_back(task.object("c" + std::to_string(r) + "_" + std::to_string(c), cell_t));
      }
    }
    for (int i = 0; i < packages; ++i) pkgs.push_back(task.object("p" + std::to_string(i), pkg_t));
    auto truck_at = task.fluent("truck_at", {cell_t});
    auto pkg_at = task.fluent("at", {pkg_t, cell_t});
    auto in = task.fluent("in", {pkg_t});
    for (Node* c : cells) truck.push_back(task.ref(truck_at, {c}));
    for (Node* p : pkgs) {
      loaded.push_back(task.ref(in, {p}));
      std::vector<Node*> row;
      for (Node* c : cells) row.push_back(task.ref(pkg_at, {p, c}));
      placed.push_back(row);
    }
    auto cell = [&](int r, int c) { return r * k + c; };
    for (int r = 0; r < k; ++r) {
      for (int c = 0; c < k; ++c) {
        int from = cell(r, c);
        for (auto [dr, dc] : {std::pair{0, 1}, {1, 0}, {0, -1}, {-1, 0}}) {
          int nr = r + dr, nc = c + dc;
          if (nr < 0 || nc < 0 || nr >= k || nc >= k) continue;
          int to = cell(nr, nc);
          task.action("move_" + std::to_string(from) + "_" + std::to_string(to), {truck[from]},
                      {truck[to]}, {truck[from]});
        }
      }
    }
    for (int i = 0; i < packages; ++i) {
      for (int c = 0; c < k * k; ++c) {
        std::string suffix = std::to_string(i) + "_" + std::to_string(c);
        task.action("load_" + suffix, {truck[c], placed[i][c]}, {loaded[i]}, {placed[i][c]});
        task.action("unload_" + suffix, {truck[c], loaded[i]}, {placed[i][c]}, {loaded[i]});
      }
    }
    std::vector<Node*> goal;
    for (int i = 0; i < packages; ++i) goal.push_back(placed[i][cell((k - 1 - i % k), k - 1)]);
    task.finish(walk_state(0), goal);
  }

  std::vector<Node*> walk_state(int step) const {
    int n = k * k;
    int pos = step % n;
    int r = pos / k, c = pos % k;
    if (r % 2 == 1) c = k - 1 - c;
    std::vector<Node*> holds{truck[r * k + c]};
    for (std::size_t i = 0; i < pkgs.size(); ++i) {
      if (step > 0 && (step + static_cast<int>(i)) % 3 == 0) {
        holds.push_back(loaded[i]);
      } else {
        holds.push_back(placed[i][(static_cast<int>(i) % k) * k]);
      }
    }
    return holds;
  }

  int k;
  GroundTask task;
  std::vector<Node*> cells, pkgs, truck, loaded;
  std::vector<std::vector<Node*>> placed;
};

}  // namespace dravo::bench
