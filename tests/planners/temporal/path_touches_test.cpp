// The instances of a search path that touch a fluent, as kept from one
// question to the next: always those a walk of the path finds, whichever
// paths were asked about before.

#include "planners/temporal/path_touches.hpp"

#include "model/problem_instance.hpp"
#include "planners/temporal/timed_actions_test.hpp"

namespace dravo::testing {
namespace {

using tp::Event;
using tp::ftp::EventInstance;
using tp::ftp::EventTables;
using tp::ftp::PathPtr;
using tp::ftp::PathTouches;
using tp::ftp::StatePath;
// Instances on a path, and whether each is an effect.
using Found = std::vector<std::pair<const EventInstance*, bool>>;

class PathTouchesTest : public TimedActionsTest {
 protected:
  void SetUp() override {
    Node* over_all = ef.make_temporal_expression(ef.make_closed_interval(start, end), ref(c2));
    auto a = action("a", {at(start, ref(c1)), at(start, set(ref(e0), true)),
                          at(end, set(ref(e1), true)), ef.make_equals(d, number(2))});
    auto b = action("b", {at(start, ref(e0)), over_all, at(end, set(ref(c1), false)),
                          ef.make_equals(d, number(3))});
    auto c =
        action("c", {at(start, ref(e1)), at(end, set(ref(x), true)), ef.make_equals(d, number(1))});
    input = problem({a, b, c}, fluents, {}, {});
    tp::ftp::ActionSet sorted;
    for (const auto& [name, act] : input->actions) sorted.insert(act);
    tables = std::make_unique<EventTables>(env, *input, rational(1, 100), index, sorted);
    for (const auto& [act, pair] : tables->action_start_end) events.push_back(pair.first);
    for (const auto& [act, listed] : tables->action_events) {
      events.insert(events.end(), listed.begin(), listed.end());
    }
    for (const auto& fluent : fluents) references.push_back(ref(fluent));
  }

  // `parent` followed by the events numbered in `picks`, instance numbers
  // counting on from `next`.
  PathPtr extend(PathPtr path, const std::vector<std::size_t>& picks) {
    for (std::size_t pick : picks) {
      path = PathPtr(new StatePath(EventInstance{events[pick % events.size()], next++}, path));
    }
    return path;
  }

  // What a walk of `path` finds for `fluent`, newest first.
  Found walked(const PathPtr& path, Node* fluent) {
    Found found;
    for (const StatePath* node = path.get(); node; node = node->parent_node()) {
      const auto& instance = node->event_instance();
      if (!tables->get_fluents(instance.first).contains(fluent)) continue;
      auto kind = instance.first->kind();
      found.emplace_back(&instance, kind == tp::EFFECT || kind == tp::SIMULATED_EFFECT);
    }
    return found;
  }

  // Every fluent of the problem asked about `path`, each twice, against a walk.
  void expect_walked(PathTouches& touches, const PathPtr& path) {
    for (int round = 0; round < 2; ++round) {
      for (Node* fluent : references) {
        Found kept;
        for (const auto& touch : touches.of(path, fluent)) {
          kept.emplace_back(touch.instance, touch.effect);
        }
        EXPECT_EQ(kept, walked(path, fluent)) << "fluent " << fluent->id;
      }
    }
  }

  ProblemPtr input;
  FluentIndex index;
  std::unique_ptr<EventTables> tables;
  std::vector<Event*> events;
  std::vector<Node*> references;
  unsigned long next = 2;
};

TEST_F(PathTouchesTest, EachPathGetsWhatItsWalkFinds) {
  ASSERT_GE(events.size(), 6u);
  PathTouches touches(*tables);
  PathPtr trunk = extend(nullptr, {0, 3, 1, 4, 2, 5});
  PathPtr longer = extend(trunk, {1, 2, 3, 0});
  PathPtr branch = extend(trunk, {5, 5, 4});
  // Back and forth between a path, one that goes on from it and one that
  // branches off it; and the empty path.
  for (const PathPtr& path : {trunk, longer, branch, trunk, PathPtr{}, branch, longer}) {
    expect_walked(touches, path);
  }
  // Some fluents asked about first, then every one of them.
  for (Node* fluent : references) touches.of(longer, fluent);
  expect_walked(touches, branch);
}

TEST_F(PathTouchesTest, APathThatGoesOnFromTheLastGetsWhatItsWalkFinds) {
  PathTouches touches(*tables);
  PathPtr path = extend(nullptr, {2, 0});
  expect_walked(touches, path);
  // One node at a time, then by more nodes than are put in front.
  for (std::size_t step = 0; step < 12; ++step) {
    path = extend(path, {step * 5 + 1});
    expect_walked(touches, path);
  }
  for (std::size_t more : {2, 4, 5, 9}) {
    std::vector<std::size_t> picks;
    for (std::size_t k = 0; k < more; ++k) picks.push_back(k * 3 + more);
    path = extend(path, picks);
    expect_walked(touches, path);
  }
}

TEST_F(PathTouchesTest, ANewPathAtAnOldOnesAddressIsWalkedAfresh) {
  PathTouches touches(*tables);
  PathPtr base = extend(nullptr, {0, 1, 2});
  for (std::size_t step = 0; step < 20; ++step) {
    // Each path is dropped by the test once asked about; the next one, made
    // at once, could take its newest node's place in memory.
    PathPtr path = extend(base, {step});
    expect_walked(touches, path);
  }
}

}  // namespace
}  // namespace dravo::testing
