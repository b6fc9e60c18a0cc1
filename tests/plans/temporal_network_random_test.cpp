// Randomised checks of the temporal network: exact and floating-point networks
// against a plain Bellman-Ford, and the bounded propagation against the
// unbounded first-in first-out loop wherever that loop terminates.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "plans/temporal_network.hpp"

namespace dravo {
namespace {

// t(b) >= t(a) - weight, with the weight counted in units of 1/4 (exact in
// double) or of a hundredth of the tolerance.
struct Constraint {
  int a;
  int b;
  long weight;
};

// `count` constraints between points 0 .. points - 1.
void add_random_constraints(std::mt19937& random, int points, int count, long min_weight,
                            long max_weight, std::vector<Constraint>& constraints) {
  std::uniform_int_distribution<int> point(0, points - 1);
  std::uniform_int_distribution<long> weight(min_weight, max_weight);
  for (int i = 0; i < count; ++i)
    constraints.push_back({point(random), point(random), weight(random)});
}

int random_int(std::mt19937& random, int min, int max) {
  return std::uniform_int_distribution<int>(min, max)(random);
}

// Earliest times from 0 of every point, or nothing if a negative cycle exists.
std::optional<std::map<int, long>> bellman_ford(const std::vector<Constraint>& constraints) {
  std::map<int, long> times;
  for (const Constraint& c : constraints) times[c.a] = times[c.b] = 0;
  for (std::size_t round = 0; round <= times.size(); ++round) {
    bool changed = false;
    for (const Constraint& c : constraints) {
      if (times[c.a] - c.weight > times[c.b]) {
        times[c.b] = times[c.a] - c.weight;
        changed = true;
      }
    }
    if (!changed) return times;
  }
  return std::nullopt;
}

template <typename T>
struct Snapshot {
  TemporalNetwork<int, T> network;
  std::map<std::uint32_t, T> potentials;
  bool consistent;
};

// The earliest time of every point, by id.
template <typename T>
std::map<std::uint32_t, T> times_of(const TemporalNetwork<int, T>& network) {
  std::map<std::uint32_t, T> times;
  for (const auto& [id, time] : network.potentials) times.emplace(id, time);
  return times;
}

template <typename T>
void expect_unchanged(const std::vector<Snapshot<T>>& snapshots) {
  for (const Snapshot<T>& snapshot : snapshots) {
    EXPECT_EQ(snapshot.network.consistent, snapshot.consistent);
    EXPECT_TRUE(times_of(snapshot.network) == snapshot.potentials);
  }
}

TEST(TemporalNetworkRandom, ExactAndFloatingPointAgreeWithBellmanFord) {
  std::mt19937 random(20240611);
  std::bernoulli_distribution take_snapshot(0.2);
  int consistent_networks = 0, inconsistent_networks = 0;
  for (int trial = 0; trial < 400; ++trial) {
    SCOPED_TRACE(testing::Message() << "network " << trial);
    const int points = random_int(random, 2, 8);
    std::vector<Constraint> constraints;
    add_random_constraints(random, points, random_int(random, 1, 2 * points + 2), -16, 12,
                           constraints);
    TNInterpreter<int> interpreter;
    TemporalNetwork<int, double> floating{rational(1) / 100};
    TemporalNetwork<int, rational> exact{rational(1) / 100};
    std::vector<Snapshot<double>> floating_snapshots;
    std::vector<Snapshot<rational>> exact_snapshots;
    for (const Constraint& c : constraints) {
      // As in search: keep the network as it was and go on with a copy.
      if (take_snapshot(random)) {
        floating_snapshots.push_back({floating, times_of(floating), floating.consistent});
        exact_snapshots.push_back({exact, times_of(exact), exact.consistent});
      }
      floating.add_le(interpreter, c.a, c.b, c.weight / 4.0);
      exact.add_le(interpreter, c.a, c.b, rational(c.weight) / 4);
    }
    expect_unchanged(floating_snapshots);
    expect_unchanged(exact_snapshots);

    const auto expected = bellman_ford(constraints);
    ASSERT_EQ(floating.consistent, expected.has_value());
    ASSERT_EQ(exact.consistent, expected.has_value());
    if (!expected) {
      ++inconsistent_networks;
      continue;
    }
    ++consistent_networks;
    const auto floating_times = floating.get_min_makespan_solution(interpreter);
    const auto exact_times = exact.get_min_makespan_solution(interpreter);
    ASSERT_EQ(floating_times.size(), expected->size());
    ASSERT_EQ(exact_times.size(), expected->size());
    for (const auto& [point, time] : *expected) {
      EXPECT_EQ(exact_times.at(point), rational(time) / 4) << "point " << point;
      EXPECT_EQ(floating_times.at(point), time / 4.0) << "point " << point;
    }
  }
  // The generator must exercise both outcomes.
  EXPECT_GT(consistent_networks, 80);
  EXPECT_GT(inconsistent_networks, 80);
}

// The first-in first-out propagation without the path-length bound, stopped
// after a fixed number of rises; nothing if it was still going.
class UnboundedNetwork {
 public:
  explicit UnboundedNetwork(rational tolerance) : tolerance_(std::move(tolerance)) {}

  std::optional<bool> add_le(int a, int b, const rational& w) {
    times_.try_emplace(a);
    times_.try_emplace(b);
    if (!consistent_) return false;
    auto& list = edges_[a];
    for (const auto& [target, weight] : list) {
      if (target != b) continue;
      if (weight <= w) return true;
      break;
    }
    list.insert(list.begin(), {b, w});
    const auto result = check(a, b, w);
    if (result) consistent_ = *result;
    return result;
  }

  bool consistent() const { return consistent_; }
  const std::map<int, rational>& times() const { return times_; }

 private:
  std::optional<bool> check(int a, int b, const rational& w) {
    const rational raised = times_[a] - w;
    if (!(raised - times_[b] > tolerance_)) return true;
    times_[b] = raised;
    std::vector<int> queue{b};
    for (std::size_t front = 0; front < queue.size(); ++front) {
      if (queue.size() > 1000) return std::nullopt;
      const int g = queue[front];
      for (const auto& [t, v] : edges_[g]) {
        const rational pushed = times_[g] - v;
        if (!(pushed - times_[t] > tolerance_)) continue;
        if (g == a && t == b && v == w) return false;
        times_[t] = pushed;
        queue.push_back(t);
      }
    }
    return true;
  }

  rational tolerance_;
  bool consistent_ = true;
  std::map<int, rational> times_;
  std::map<int, std::vector<std::pair<int, rational>>> edges_;
};

// Weights around the tolerance first leave cycles that are negative by no more
// than the tolerance per edge; larger weights then raise points onto them, and
// the unbounded loop may never end.
TEST(TemporalNetworkRandom, PathBoundKeepsEveryResultOfATerminatingPropagation) {
  const rational epsilon = rational(1) / 100;
  const rational unit = epsilon / 100 / 100;  // a hundredth of the tolerance
  std::mt19937 random(7);
  int endless = 0, compared = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    SCOPED_TRACE(testing::Message() << "network " << trial);
    const int points = random_int(random, 2, 6);
    std::vector<Constraint> constraints;
    add_random_constraints(random, points, random_int(random, 1, 2 * points), -120, 60,
                           constraints);
    add_random_constraints(random, points, random_int(random, 1, 3), -2000, 500, constraints);
    TNInterpreter<int> interpreter;
    TemporalNetwork<int, rational> network{epsilon};
    UnboundedNetwork reference{epsilon / 100};
    bool terminated = true;
    for (const Constraint& c : constraints) {
      const rational w = unit * rational(c.weight);
      network.add_le(interpreter, c.a, c.b, w);
      terminated = reference.add_le(c.a, c.b, w).has_value();
      if (!terminated) break;
    }
    if (!terminated) {
      EXPECT_FALSE(network.consistent);
      ++endless;
      continue;
    }
    ++compared;
    ASSERT_EQ(network.consistent, reference.consistent());
    if (!network.consistent) continue;  // an inconsistent network's potentials mean nothing
    for (const auto& [point, time] : reference.times()) {
      EXPECT_EQ(network.potentials.at(interpreter.get_id(point)), time) << "point " << point;
    }
  }
  EXPECT_GT(endless, 10);
  EXPECT_GT(compared, 500);
}

// A network and the constraints it was given, its ancestors' first.
template <typename T>
struct Lineage {
  TemporalNetwork<int, T> network;
  std::vector<Constraint> constraints;
};

// The same network built from scratch, with no copy sharing anything.
template <typename T>
void expect_as_built_afresh(const Lineage<T>& lineage, TNInterpreter<int>& interpreter) {
  TemporalNetwork<int, T> fresh{rational(1) / 100};
  for (const Constraint& c : lineage.constraints) {
    fresh.add_le(interpreter, c.a, c.b, static_cast<T>(rational(c.weight) / 4));
  }
  const auto& network = lineage.network;
  ASSERT_EQ(network.consistent, fresh.consistent);
  ASSERT_EQ(network.potentials.size(), fresh.potentials.size());
  EXPECT_TRUE(times_of(network) == times_of(fresh));
  for (const auto& [id, time] : fresh.potentials) {
    const auto mine = network.edges(id);
    const auto theirs = fresh.edges(id);
    ASSERT_EQ(mine.size(), theirs.size()) << "edges of " << id;
    for (std::size_t i = 0; i < mine.size(); ++i) {
      EXPECT_EQ(mine[i].target, theirs[i].target) << "edges of " << id;
      EXPECT_EQ(mine[i].value, theirs[i].value) << "edges of " << id;
    }
  }
}

// The search's use: a tree of copies, each adding a few constraints to a copy
// of a random earlier network, some networks dropped on the way. Copies share
// their blocks and edges, and the same label may sit at different positions
// in different branches; each network must still be exactly the one its
// constraints build alone. With `shrink`, some children have their edge lists
// cut to size once their constraints are in, as the search does, and later
// copies grow them again. `stream` picks the random draws.
template <typename T>
void check_tree_of_copies(std::uint32_t stream, bool shrink = false) {
  std::mt19937 random(stream);
  for (int trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(testing::Message() << "tree " << trial);
    const int points = random_int(random, 3, 40);
    TNInterpreter<int> interpreter;
    std::vector<std::unique_ptr<Lineage<T>>> tree;
    tree.push_back(
        std::make_unique<Lineage<T>>(Lineage<T>{TemporalNetwork<int, T>{rational(1) / 100}, {}}));
    for (int step = 0; step < 60; ++step) {
      const Lineage<T>& parent = *tree[random_int(random, 0, static_cast<int>(tree.size()) - 1)];
      auto child = std::make_unique<Lineage<T>>(
          random_int(random, 0, 1) == 0
              ? Lineage<T>{parent.network, parent.constraints}
              : Lineage<T>{TemporalNetwork<int, T>(parent.network, 4), parent.constraints});
      std::vector<Constraint> added;
      add_random_constraints(random, points, random_int(random, 1, 4), -24, 40, added);
      for (const Constraint& c : added) {
        child->network.add_le(interpreter, c.a, c.b, static_cast<T>(rational(c.weight) / 4));
        child->constraints.push_back(c);
      }
      if (shrink && random_int(random, 0, 1) == 0) child->network.shrink_to_fit();
      tree.push_back(std::move(child));
      if (tree.size() > 2 && random_int(random, 0, 3) == 0) {
        tree.erase(tree.begin() + random_int(random, 0, static_cast<int>(tree.size()) - 1));
      }
    }
    for (const auto& lineage : tree) expect_as_built_afresh(*lineage, interpreter);
  }
}

TEST(TemporalNetworkRandom, CopiesAreTheNetworksTheirConstraintsBuild) {
  check_tree_of_copies<double>(11);
  check_tree_of_copies<rational>(12);
}

TEST(TemporalNetworkRandom, EdgeListsCutToSizeKeepTheirEdges) {
  check_tree_of_copies<double>(13, true);
  check_tree_of_copies<rational>(14, true);
}

}  // namespace
}  // namespace dravo
