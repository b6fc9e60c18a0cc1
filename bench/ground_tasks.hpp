#pragma once

// Ground classical tasks generated in code for the heuristic and search
// benchmarks: Boolean fluents over objects, ground actions (no parameters)
// with conditions at start and effects at end, a fluent index, an initial
// state and a goal in DNF.

#include <functional>
#include <memory>
#include <numeric>
#include <string>
#include <unordered_set>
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
      parameters.push_back(std::make_shared<model::ParameterImpl>(
          std::string("x").append(std::to_string(i)), args[i]));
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
  void action(const std::string& name, const std::vector<Node*>& pre, const std::vector<Node*>& add,
              const std::vector<Node*>& del) {
    std::vector<Node*> body{
        ef.make_assign(ef.make_duration_anchor(), ef.make_integer_constant(integer(1)))};
    for (Node* c : pre) body.push_back(at_start(c));
    for (Node* a : add) body.push_back(at_end(ef.make_assign(a, ef.make_boolean_constant(true))));
    for (Node* d : del) body.push_back(at_end(ef.make_assign(d, ef.make_boolean_constant(false))));
    actions.push_back(mf.make_action(name, {}, false, {}, body, {}));
  }

  // Call once every fluent and action exists; `holds` are the true references.
  // The problem states every indexed reference's initial value and the goal
  // at the end.
  void finish(const std::vector<Node*>& holds, const std::vector<Node*>& goal) {
    std::unordered_set<Node*> true_now(holds.begin(), holds.end());
    std::vector<Node*> statements;
    for (const auto& [r, slot] : index) {
      statements.push_back(ef.make_assign(r, ef.make_boolean_constant(true_now.count(r) != 0)));
    }
    for (Node* g : goal) statements.push_back(at_end(g));
    problem = mf.make_problem_instance(actions, fluents, {}, objects, types, statements, {}, {});
    for (const auto& a : actions) classical.emplace_back(problem, a);
    // Filled in place: g++ 12 sees a moved state's inline storage overread.
    initial = std::make_unique<SearchState>(index.size(), 0);
    set_holding(*initial, holds);
    goal_dnf = {std::unordered_set<Node*>(goal.begin(), goal.end())};
    goals = goal;
  }
  // `s`, a state of the index's size, with exactly the atoms `holds` true.
  void set_holding(SearchState& s, const std::vector<Node*>& holds) const {
    for (const auto& [r, slot] : index) s.override_value(index, r, ef.make_boolean_constant(false));
    for (Node* r : holds) s.override_value(index, r, ef.make_boolean_constant(true));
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
  std::vector<Node*> goals;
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
        cells.push_back(task.object(
            std::string("c").append(std::to_string(r)).append("_").append(std::to_string(c)),
            cell_t));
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

// Blocksworld with n blocks: pick-up, put-down, stack and unstack. The blocks
// start as one tower (b0 on b1 on ... on the table) and must end as one tower
// with p(0) on the table, p(1) on p(0), ..., where p(i) = i * stride mod n:
// with stride 1 (or any stride that shares a factor with n) the reversed
// tower; a stride prime to n mixes the order, which makes the task harder.
struct Blocksworld {
  explicit Blocksworld(int n, int stride = 1) {
    auto block_t = task.type("block");
    std::vector<Node*> blocks;
    for (int i = 0; i < n; ++i)
      blocks.push_back(task.object(std::string("b").append(std::to_string(i)), block_t));
    auto on_f = task.fluent("on", {block_t, block_t});
    auto table_f = task.fluent("ontable", {block_t});
    auto clear_f = task.fluent("clear", {block_t});
    auto holding_f = task.fluent("holding", {block_t});
    auto hand_f = task.fluent("handempty", {});
    Node* hand = task.ref(hand_f, {});
    std::vector<Node*> table, clear, holding;
    std::vector<std::vector<Node*>> on(n);
    for (int i = 0; i < n; ++i) {
      table.push_back(task.ref(table_f, {blocks[i]}));
      clear.push_back(task.ref(clear_f, {blocks[i]}));
      holding.push_back(task.ref(holding_f, {blocks[i]}));
      for (int j = 0; j < n; ++j)
        on[i].push_back(i == j ? nullptr : task.ref(on_f, {blocks[i], blocks[j]}));
    }
    for (int i = 0; i < n; ++i) {
      std::string x = std::to_string(i);
      task.action("pick_up_" + x, {clear[i], table[i], hand}, {holding[i]},
                  {table[i], clear[i], hand});
      task.action("put_down_" + x, {holding[i]}, {table[i], clear[i], hand}, {holding[i]});
      for (int j = 0; j < n; ++j) {
        if (i == j) continue;
        std::string xy = x + "_" + std::to_string(j);
        task.action("stack_" + xy, {holding[i], clear[j]}, {on[i][j], clear[i], hand},
                    {holding[i], clear[j]});
        task.action("unstack_" + xy, {on[i][j], clear[i], hand}, {holding[i], clear[j]},
                    {on[i][j], clear[i], hand});
      }
    }
    std::vector<Node*> holds{hand, clear[0], table[n - 1]};
    for (int i = 0; i + 1 < n; ++i) holds.push_back(on[i][i + 1]);
    std::vector<int> p(n);
    for (int i = 0; i < n; ++i) p[i] = std::gcd(stride, n) == 1 ? (i * stride) % n : i;
    std::vector<Node*> goal{table[p[0]]};
    for (int i = 1; i < n; ++i) goal.push_back(on[p[i]][p[i - 1]]);
    task.finish(holds, goal);
  }
  GroundTask task;
};

// Gripper with n balls: a robot with two grippers moves balls from room a to
// room b.
struct Gripper {
  explicit Gripper(int n) {
    auto room_t = task.type("room");
    auto ball_t = task.type("ball");
    auto grip_t = task.type("gripper");
    std::vector<Node*> rooms{task.object("a", room_t), task.object("b", room_t)};
    std::vector<Node*> grips{task.object("left", grip_t), task.object("right", grip_t)};
    std::vector<Node*> balls;
    for (int i = 0; i < n; ++i) balls.push_back(task.object("ball" + std::to_string(i), ball_t));
    auto robby_f = task.fluent("at_robby", {room_t});
    auto at_f = task.fluent("at", {ball_t, room_t});
    auto free_f = task.fluent("free", {grip_t});
    auto carry_f = task.fluent("carry", {ball_t, grip_t});
    std::vector<Node*> robby{task.ref(robby_f, {rooms[0]}), task.ref(robby_f, {rooms[1]})};
    std::vector<Node*> free{task.ref(free_f, {grips[0]}), task.ref(free_f, {grips[1]})};
    std::vector<std::vector<Node*>> at(n), carry(n);
    for (int i = 0; i < n; ++i) {
      for (int r = 0; r < 2; ++r) at[i].push_back(task.ref(at_f, {balls[i], rooms[r]}));
      for (int g = 0; g < 2; ++g) carry[i].push_back(task.ref(carry_f, {balls[i], grips[g]}));
    }
    task.action("move_a_b", {robby[0]}, {robby[1]}, {robby[0]});
    task.action("move_b_a", {robby[1]}, {robby[0]}, {robby[1]});
    for (int i = 0; i < n; ++i) {
      for (int r = 0; r < 2; ++r) {
        for (int g = 0; g < 2; ++g) {
          std::string s = std::to_string(i) + "_" + std::to_string(r) + "_" + std::to_string(g);
          task.action("pick_" + s, {at[i][r], robby[r], free[g]}, {carry[i][g]},
                      {at[i][r], free[g]});
          task.action("drop_" + s, {carry[i][g], robby[r]}, {at[i][r], free[g]}, {carry[i][g]});
        }
      }
    }
    std::vector<Node*> holds{robby[0], free[0], free[1]};
    std::vector<Node*> goal;
    for (int i = 0; i < n; ++i) {
      holds.push_back(at[i][0]);
      goal.push_back(at[i][1]);
    }
    task.finish(holds, goal);
  }
  GroundTask task;
};

}  // namespace dravo::bench
