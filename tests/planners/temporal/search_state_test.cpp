// Copies of forward search states, their todo lists and paths, and the
// orders of the open lists and the closed set.

#include "planners/temporal/search_state.hpp"
#include "planners/temporal/open_lists.hpp"

#include <memory>

#include "compilers/compilers_test_support.hpp"
#include "model/action.hpp"

namespace dravo::testing {
namespace {

using tp::Event;
using tp::ftp::EventInstance;
using State = tp::ftp::SearchState<double>;

class FtpSearchStateTest : public CompilerTest {
 protected:
  Event* event(const ActionPtr& action) {
    events.push_back(
        std::make_unique<Event>(tp::EFFECT, nullptr, action, nullptr, 1, false, nullptr));
    return events.back().get();
  }
  State state(const std::vector<std::vector<EventInstance>>& todo) {
    State s(2, 1, rational(1, 100));
    s.todo = tp::ftp::TodoLists(todo);
    return s;
  }
  static std::vector<std::vector<EventInstance>> contents(const State& s) {
    std::vector<std::vector<EventInstance>> out;
    for (const auto& list : s.todo) out.push_back(list.to_vector());
    return out;
  }
  static std::vector<std::size_t> lengths(const State& s) {
    std::vector<std::size_t> out;
    for (const auto& list : s.todo) out.push_back(list.size());
    return out;
  }

  ActionPtr a = mf.make_action("a", {}, false, {}, {}, {});
  std::vector<std::unique_ptr<Event>> events;
  Event* e = event(a);
  Event* e2 = event(a);
  Event* e3 = event(nullptr);
  std::shared_ptr<model::FluentImpl> x_fluent = mf.make_fluent("x", mf.make_boolean_type(), {}, {});
  Node* x = ef.make_fluent_reference(x_fluent, {});
};

TEST_F(FtpSearchStateTest, CopyingWithAnEventDropsItsInstancesAndEmptyLists) {
  State s = state({{{e, 5}, {e2, 6}}, {{e3, 7}}});
  s.next_id = 9;
  State without_e(s, e);
  EXPECT_EQ(contents(without_e), (std::vector<std::vector<EventInstance>>{{{e2, 6}}, {{e3, 7}}}));
  State without_e3(s, e3);
  EXPECT_EQ(contents(without_e3), (std::vector<std::vector<EventInstance>>{{{e, 5}, {e2, 6}}}));
  EXPECT_EQ(without_e.next_id, 9u);

  State with_empty = state({{}, {{e3, 7}}});
  EXPECT_EQ(lengths(State(with_empty)), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(lengths(State(with_empty, e)), (std::vector<std::size_t>{1}));

  // More lists and instances than a state holds in place.
  std::vector<std::vector<EventInstance>> many, many_without_e2;
  for (unsigned long i = 0; i < 12; ++i) {
    many.push_back({{e, 10 * i}, {e2, 10 * i + 1}, {e3, 10 * i + 2}});
    many_without_e2.push_back({{e, 10 * i}, {e3, 10 * i + 2}});
  }
  many.push_back({{e2, 500}});
  State big = state(many);
  EXPECT_EQ(contents(State(big)), many);
  EXPECT_EQ(contents(State(big, e2)), many_without_e2);
}

// The search's lists keep their owners apart: an action's events in its own
// list, the problem's (no action) in theirs, each at most once. Its copies
// take the head of the event's list without searching the others.
TEST_F(FtpSearchStateTest, CopyingAStateOfTheSearchTakesTheEventFromItsOwnersList) {
  Event* p1 = event(nullptr);
  Event* p2 = event(nullptr);
  using Lists = std::vector<std::vector<EventInstance>>;
  const Lists lists{{{p1, 2}, {p2, 3}}, {{e, 5}, {e2, 6}}, {}, {{e3, 4}}};
  struct Case {
    Event* applied;
    Lists left;
  };
  for (const Case& c : {Case{p1, {{{p2, 3}}, {{e, 5}, {e2, 6}}, {{e3, 4}}}},
                        Case{e, {{{p1, 2}, {p2, 3}}, {{e2, 6}}, {{e3, 4}}}},
                        Case{e2, {{{p1, 2}, {p2, 3}}, {{e, 5}}, {{e3, 4}}}},  // not a head
                        Case{e3, {{{p1, 2}, {p2, 3}}, {{e, 5}, {e2, 6}}}}}) {
    State s = state(lists);
    State copy(s, c.applied, State::OwnedLists{});
    EXPECT_EQ(contents(copy), c.left);
    EXPECT_EQ(contents(State(s, c.applied)), c.left);  // as the general copy
    EXPECT_EQ(contents(s), lists);
  }
  State s = state(lists);
  State next(s, p1, State::OwnedLists{});
  EXPECT_EQ(next.todo.front().begin(), s.todo.front().begin() + 1);  // shared, not copied
}

// Copies share the lists' instances: a change to one copy must not show in
// the others, whichever of them holds the chunk.
TEST_F(FtpSearchStateTest, ACopysTodoListsAndConditionsAreItsOwn) {
  State s = state({{{e, 5}, {e2, 6}}, {{e3, 7}}});
  State next(s, e);  // takes the head of the first list
  EXPECT_EQ(next.todo.front().begin(), s.todo.front().begin() + 1);  // shared, not copied
  State copy(next);
  copy.todo.push_to_last({e, 8});
  next.todo.push_to_last({e2, 9});
  EXPECT_EQ(contents(copy),
            (std::vector<std::vector<EventInstance>>{{{e2, 6}}, {{e3, 7}, {e, 8}}}));
  EXPECT_EQ(contents(next),
            (std::vector<std::vector<EventInstance>>{{{e2, 6}}, {{e3, 7}, {e2, 9}}}));
  EXPECT_EQ(contents(s), (std::vector<std::vector<EventInstance>>{{{e, 5}, {e2, 6}}, {{e3, 7}}}));
  State grown(copy);
  grown.todo.push_back(std::vector<EventInstance>{{e3, 10}});
  for (unsigned long i = 11; i < 20; ++i) grown.todo.push_to_last({e3, i});  // grows in place
  EXPECT_EQ(grown.todo.back().size(), 10u);
  EXPECT_EQ(copy.todo.size(), 2u);
  // An instance in the middle of a list: that list gets instances of its own.
  State middle = state({{{e3, 2}, {e, 3}, {e3, 4}}});
  EXPECT_EQ(contents(State(middle, e)),
            (std::vector<std::vector<EventInstance>>{{{e3, 2}, {e3, 4}}}));
  EXPECT_EQ(contents(middle),
            (std::vector<std::vector<EventInstance>>{{{e3, 2}, {e, 3}, {e3, 4}}}));

  s.active_conditions.insert(e2);
  s.active_conditions.insert(e);
  s.active_conditions.insert(e2);
  State held(s, e3);
  held.active_conditions.erase(held.active_conditions.find(e));
  held.active_conditions.insert(e3);
  const std::vector<Event*> in_s(s.active_conditions.begin(), s.active_conditions.end());
  EXPECT_EQ(in_s, (std::vector<Event*>{std::min(e, e2), std::max(e, e2)}));
  EXPECT_EQ(held.active_conditions.size(), 2u);
  EXPECT_EQ(held.active_conditions.count(e), 0u);
  EXPECT_EQ(held.active_conditions.count(e3), 1u);
  EXPECT_EQ(s.active_conditions.count(e3), 0u);
  held.active_conditions.erase(held.active_conditions.find(e2));
  held.active_conditions.erase(held.active_conditions.find(e3));
  EXPECT_TRUE(held.active_conditions.empty());
  EXPECT_EQ(held.active_conditions.find(e), held.active_conditions.end());
}

TEST_F(FtpSearchStateTest, TodoSizesCountRunningActionsOnly) {
  State s = state({{{e3, 2}, {e3, 3}, {e3, 4}}, {{e, 5}, {e2, 6}}});
  auto sizes = s.todo_sizes();
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes.at(a), 2u);
  EXPECT_EQ(s.open_actions(), 2u);
  // The same without a map, into a vector that held another state's.
  tp::SearchState::TodoLengths lengths{{nullptr, 7}};
  s.todo_lengths(lengths);
  EXPECT_EQ(lengths, (tp::SearchState::TodoLengths{{a.get(), 2}}));
}

TEST_F(FtpSearchStateTest, PathsAreSharedWithCopies) {
  State s = state({});
  s.add_to_path({e, 2});
  State copy(s);
  s.add_to_path({e2, 3});
  ASSERT_TRUE(s.path->parent());
  EXPECT_EQ(s.path->parent()->event_instance(), (EventInstance{e, 2}));
  EXPECT_EQ(copy.path->event_instance(), (EventInstance{e, 2}));
  EXPECT_FALSE(copy.path->parent());
}

TEST_F(FtpSearchStateTest, PathNodesLinkToTheNearestOlderOpening) {
  events.push_back(
      std::make_unique<Event>(tp::START_ACTION, nullptr, a, nullptr, 0, false, nullptr));
  Event* start = events.back().get();
  State s = state({});
  s.add_to_path({e, 2});  // no opening before it
  s.add_to_path({start, 3});
  s.add_to_path({e2, 5});
  s.add_to_path({start, 7});
  s.add_to_path({e3, 9});
  s.add_to_path({e, 10});
  std::vector<unsigned long> openings;
  for (auto* node = s.path->start_before(); node; node = node->start_before()) {
    openings.push_back(node->event_instance().second);
  }
  EXPECT_EQ(openings, (std::vector<unsigned long>{7, 3}));
  const tp::ftp::StatePath* opening = s.path->parent_node()->parent_node();
  ASSERT_EQ(opening->event_instance().second, 7u);
  EXPECT_EQ(opening->start_before()->event_instance().second, 3u);  // strictly older
  EXPECT_EQ(opening->start_before()->start_before(), nullptr);
}

// A node keeps one shortcut; both walks' steps must still be those of a
// plain walk along the parents, from every node of a path that mixes the
// problem's timed effects (e3), openings and other events.
TEST_F(FtpSearchStateTest, PathShortcutsMatchAWalkAlongTheParents) {
  events.push_back(
      std::make_unique<Event>(tp::START_ACTION, nullptr, a, nullptr, 0, false, nullptr));
  Event* start = events.back().get();
  auto is_problem_effect = [&](const tp::ftp::StatePath* n) {
    return n->event_instance().first == e3;
  };
  auto walk_to = [](const tp::ftp::StatePath* n, auto stop) {
    for (n = n->parent_node(); n && !stop(n); n = n->parent_node()) {
    }
    return n;
  };
  State s = state({});
  unsigned long id = 2;
  for (Event* applied : {e3, e3, start, e3, e3, e, start, e3, e2, e3, e3, start, e}) {
    s.add_to_path({applied, id++});
    for (const tp::ftp::StatePath* n = s.path.get(); n; n = n->parent_node()) {
      const unsigned long at = n->event_instance().second;
      EXPECT_EQ(n->start_before(), walk_to(n,
                                           [&](const tp::ftp::StatePath* m) {
                                             return m->event_instance().first == start;
                                           }))
          << at;
      EXPECT_EQ(n->past_problem_effects(),
                walk_to(n, [&](const tp::ftp::StatePath* m) { return !is_problem_effect(m); }))
          << at;
    }
  }
}

// Equal new lists of states of one search share a chunk; a chunk in the pool
// is never written, even by a state that alone holds it, and leaves the pool
// with its last holder; states outlive their pool.
TEST_F(FtpSearchStateTest, EqualListsShareAChunkThatIsNeverWrittenInThePool) {
  auto grown = [&] {
    State s = state({{{e3, 1}}, {{e, 5}}});
    s.todo.push_to_last({e2, 6});  // a chunk with room to grow in place
    return s;
  };
  State kept = state({{{e3, 1}}});
  {
    tp::ftp::TodoListsPool pool;
    State t = grown();
    t.todo.share_equal(pool);
    {
      State u = grown();
      State other = state({{{e3, 1}}, {{e, 7}}});
      u.todo.share_equal(pool);
      other.todo.share_equal(pool);
      EXPECT_EQ(u.todo[0].begin(), t.todo[0].begin());
      EXPECT_EQ(u.todo[1].begin(), t.todo[1].begin());
      EXPECT_EQ(other.todo[0].begin(), t.todo[0].begin());
      EXPECT_EQ(pool.size(), 3u);
    }
    EXPECT_EQ(pool.size(), 2u);  // {e, 7} left with its holder
    const EventInstance* pooled = t.todo[1].begin();
    t.todo.push_to_last({e3, 7});
    EXPECT_NE(t.todo[1].begin(), pooled);
    EXPECT_EQ(contents(t),
              (std::vector<std::vector<EventInstance>>{{{e3, 1}}, {{e, 5}, {e2, 6}, {e3, 7}}}));
    State v = grown();
    v.todo.share_equal(pool);
    EXPECT_EQ(contents(v), (std::vector<std::vector<EventInstance>>{{{e3, 1}}, {{e, 5}, {e2, 6}}}));
    EXPECT_EQ(pool.size(), 2u);
    kept.todo.share_equal(pool);
    EXPECT_EQ(kept.todo[0].begin(), t.todo[0].begin());
  }
  EXPECT_EQ(contents(kept), (std::vector<std::vector<EventInstance>>{{{e3, 1}}}));
}

TEST_F(FtpSearchStateTest, ACopysNetworkIsItsOwn) {
  TNInterpreter<EventInstance> interpreter;
  State s = state({});
  s.tn.add_le(interpreter, {e, 2}, {e2, 3}, -1.0);
  State copy(s);
  copy.tn.add_le(interpreter, {e2, 3}, {e, 2}, -1.0);  // closes a negative cycle
  EXPECT_FALSE(copy.tn.consistent);
  EXPECT_TRUE(s.tn.consistent);
}

TEST_F(FtpSearchStateTest, WeakEqualityComparesValuesAndTodoLengthsOneOfItsFormsTheCountToo) {
  tp::ftp::SearchStateEquality equal;
  tp::ftp::SearchStateHasher hash;
  tp::ftp::PendingCountEquality equal_counts;
  tp::ftp::PendingCountHasher hash_counts;
  auto with_lengths = [&](const std::vector<std::size_t>& sizes) {
    std::vector<std::vector<EventInstance>> todo;
    for (std::size_t n : sizes) todo.emplace_back(n, EventInstance{e, 2});
    return state(todo);
  };
  struct Case {
    std::vector<std::size_t> one, other;
    bool equal, equal_counts;
  };
  for (const Case& c : {
           // The same count of instances spread otherwise beyond the first list.
           Case{{3, 1, 2}, {3, 2, 1}, true, true},
           Case{{}, {}, true, true},
           Case{{3}, {2, 3}, false, false},     // other numbers of lists
           Case{{4, 1}, {3, 2}, false, false},  // first lists of other lengths
           // Other numbers of instances: a successor by an event that changes
           // no value outside the first list against the state it came from.
           Case{{3, 1}, {3, 2}, true, false},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.one) + " " + ::testing::PrintToString(c.other));
    State one = with_lengths(c.one);
    State other = with_lengths(c.other);
    TNInterpreter<EventInstance> interpreter;
    other.tn.add_le(interpreter, {e, 2}, {e2, 3}, -1.0);  // networks are not compared
    EXPECT_EQ(equal(&one, &other), c.equal);
    EXPECT_EQ(equal_counts(&one, &other), c.equal_counts);
    // Equal values, lengths otherwise: a run of events that agree with the
    // values would otherwise share one hash.
    EXPECT_EQ(hash(&one) == hash(&other), c.equal);
    EXPECT_EQ(hash_counts(&one) == hash_counts(&other), c.equal_counts);
  }
  State none = with_lengths({});
  State none_too = with_lengths({});
  none_too.override_value({{x, 0}}, x, ef.make_boolean_constant(true));
  EXPECT_FALSE(equal(&none, &none_too));

  State empty(0, 1, rational(1, 100));
  State empty_too(0, 1, rational(1, 100));
  EXPECT_EQ(hash(&empty), hash(&empty_too));
}

TEST_F(FtpSearchStateTest, OpenListsPopTheSmallestScoreFewerListsOnNearTiesMarkedFirstToo) {
  struct Entry {
    double f;
    std::size_t lists;
    bool wider_meetings;
  };
  // List 0 in the plain order, list 1 the marked states first.
  auto popped_first = [&](Entry one_entry, Entry two_entry, std::size_t list) {
    auto make = [&](const Entry& entry) {
      auto* s = new State(state(std::vector<std::vector<EventInstance>>(entry.lists, {{e, 2}})));
      s->set_f(entry.f, 0);
      s->wider_meetings = entry.wider_meetings;
      return s;
    };
    State* one = make(one_entry);
    tp::ftp::OpenLists open(1, true);
    open.push(one);
    open.push(make(two_entry));
    std::unique_ptr<State> top(open.pop(list));
    return top.get() == one ? 1 : 2;
  };
  for (std::size_t list : {0, 1}) {
    SCOPED_TRACE(list);
    EXPECT_EQ(popped_first({10.0, 2, false}, {10.00000005, 1, false}, list), 2);  // a tie
    EXPECT_EQ(popped_first({10.00000005, 1, false}, {10.0, 2, false}, list), 1);
    EXPECT_EQ(popped_first({10.0, 2, false}, {10.000001, 1, false}, list), 1);  // no tie
    EXPECT_EQ(popped_first({10.000001, 1, false}, {10.0, 2, false}, list), 2);
    EXPECT_EQ(popped_first({10.000001, 1, true}, {10.0, 2, true}, list), 2);
    EXPECT_EQ(popped_first({10.0, 2, true}, {10.00000005, 1, true}, list), 2);
  }
  // A marked state first in list 1 whatever its score, by its score in list 0.
  EXPECT_EQ(popped_first({1.0, 1, false}, {50.0, 3, true}, 1), 2);
  EXPECT_EQ(popped_first({50.0, 3, true}, {1.0, 1, false}, 1), 1);
  EXPECT_EQ(popped_first({1.0, 1, false}, {50.0, 3, true}, 0), 1);
}

TEST_F(FtpSearchStateTest, MarkedListsTakeAllButOneTurnInEightOfTheirHeuristic) {
  auto turns = [](const tp::ftp::OpenLists& open, std::uint64_t count) {
    std::vector<std::size_t> lists;
    for (std::uint64_t turn = 0; turn < count; ++turn) lists.push_back(open.list_for(turn));
    return lists;
  };
  static_assert(tp::ftp::OpenLists::kPlainEvery == 8);
  EXPECT_EQ(turns(tp::ftp::OpenLists(2), 3), (std::vector<std::size_t>{0, 1, 0}));
  EXPECT_EQ(turns(tp::ftp::OpenLists(1, true), 9),
            (std::vector<std::size_t>{1, 1, 1, 1, 1, 1, 1, 0, 1}));
  // Two heuristics: plain 0, marked 1, plain 2, marked 3; each takes its turn.
  const std::vector<std::size_t> two = turns(tp::ftp::OpenLists(2, true), 16);
  EXPECT_EQ(std::vector<std::size_t>(two.begin(), two.begin() + 4),
            (std::vector<std::size_t>{1, 3, 1, 3}));
  EXPECT_EQ(std::vector<std::size_t>(two.begin() + 14, two.end()),
            (std::vector<std::size_t>{0, 2}));
  // Once a list runs out (every state pushed before was taken), the lists
  // left take plain turns.
  tp::ftp::OpenLists open(1, true);
  open.push(new State(2, 1, rational(1, 100)));
  std::unique_ptr<State> taken(open.pop(1));
  open.drop_empty_lists();
  EXPECT_EQ(open.size(), 1u);
  EXPECT_EQ(turns(open, 3), (std::vector<std::size_t>{0, 0, 0}));
}

TEST_F(FtpSearchStateTest, AStateTakenFromOneOpenListIsSkippedByTheOthers) {
  // Two heuristics that disagree: list 0 prefers a, list 1 prefers b.
  tp::ftp::OpenLists open(2);
  auto make = [&](double f0, double f1) {
    auto* s = new State(2, 2, rational(1, 100));
    s->set_f(f0, 0);
    s->set_f(f1, 1);
    return s;
  };
  State* a_state = make(1, 5);
  State* b_state = make(5, 1);
  State* c_state = make(9, 9);  // stays in the lists: the lists delete it
  open.push(a_state);
  open.push(b_state);
  open.push(c_state);
  std::unique_ptr<State> first(open.pop(0));
  EXPECT_EQ(first.get(), a_state);
  std::unique_ptr<State> second(open.pop(1));
  EXPECT_EQ(second.get(), b_state);
  EXPECT_EQ(open.pop(0), nullptr);  // b, already given out by list 1
  EXPECT_EQ(open.pop(1), nullptr);  // a, already given out by list 0
  EXPECT_EQ(open.size(), 2u);
  EXPECT_EQ(open.entries(0), 1u);
  std::unique_ptr<State> third(open.pop(0));
  EXPECT_EQ(third.get(), c_state);
  EXPECT_EQ(open.pop(1), nullptr);  // c again: list 1 is left empty and dropped
  EXPECT_EQ(open.size(), 1u);
  open.drop_empty_lists();
  EXPECT_TRUE(open.empty());

  // Scores are read when a state is pushed; states left behind are deleted
  // with the lists (the sanitizer build checks that nothing leaks).
  tp::ftp::OpenLists more(1);
  State* d_state = make(3, 0);
  more.push(d_state);
  d_state->set_f(0, 0);
  more.push(make(2, 0));
  EXPECT_NE(std::unique_ptr<State>(more.pop(0)).get(), d_state);
}

}  // namespace
}  // namespace dravo::testing
