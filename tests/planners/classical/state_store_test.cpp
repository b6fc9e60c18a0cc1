// The best-first search's packed state storage: states come back as they were
// stored, whatever values their slots meet after the layout was fixed, and
// the duplicate test stays right when records are forgotten.

#include "classical_test_support.hpp"

#include "planners/classical/best_first_state.hpp"
#include "planners/classical/state_store.hpp"

namespace dravo::testing {
namespace {

using didoror::StateStore;

class StateStoreTest : public ClassicalTest {
 protected:
  didoror::SearchState with(const std::vector<Node*>& values) {
    didoror::SearchState s(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) s.set_slot(i, values[i]);
    return s;
  }
  // Packs every slot of `values` into the scratch.
  void pack(StateStore& store, const std::vector<Node*>& values) {
    store.pack_empty();
    for (std::size_t i = 0; i < values.size(); ++i) store.change(i, values[i]);
  }
  StateStore::Id add(StateStore& store, const std::vector<Node*>& values,
                     StateStore::Info info = {}) {
    pack(store, values);
    EXPECT_EQ(store.find(), StateStore::kNone);
    return store.add(info);
  }
  StateStore::Id find(StateStore& store, const std::vector<Node*>& values) {
    pack(store, values);
    return store.find();
  }
  std::vector<Node*> values_of(const StateStore& store, StateStore::Id id, std::size_t n) {
    didoror::SearchState s(n);
    store.unpack(id, s);
    return s.assignments();
  }
};

TEST_F(StateStoreTest, StatesComeBackWithTheirValuesAndBookkeeping) {
  auto t = mf.make_user_type("t");
  Node* a = ref(mf.make_instance("a", t));
  Node* b = ref(mf.make_instance("b", t));
  Node* half = ef.make_rational_constant(rational(integer(1), integer(2)));
  StateStore store(5);
  // Only some of the values are told beforehand: the others widen slots.
  store.expect(0, yes());
  store.expect(1, a);
  store.lay_out();
  const std::vector<std::vector<Node*>> states = {
      {yes(), a, number(3), half, nullptr},
      {no(), b, number(3), half, yes()},
      {yes(), b, number(-7), number(3), nullptr},
  };
  std::vector<StateStore::Id> ids;
  for (std::size_t i = 0; i < states.size(); ++i) {
    StateStore::Info info{};
    info.g = static_cast<double>(i);
    info.h = 0.5 + static_cast<double>(i);
    info.goals = static_cast<std::uint32_t>(2 * i);
    info.landmarks =
        store.landmark_set(0, i == 1 ? std::set<std::size_t>{4} : std::set<std::size_t>{});
    ids.push_back(add(store, states[i], info));
  }
  for (std::size_t i = 0; i < states.size(); ++i) {
    EXPECT_EQ(values_of(store, ids[i], 5), states[i]);
    EXPECT_EQ(find(store, states[i]), ids[i]);
    didoror::SearchState s(5);
    store.unpack(ids[i], s);
    EXPECT_EQ(s.g(), static_cast<double>(i));
    EXPECT_EQ(store.info(ids[i]).h, 0.5 + static_cast<double>(i));
    EXPECT_EQ(s.achieved_goals(), 2 * i);
    EXPECT_EQ(s.achieved_landmarks(), i == 1 ? std::set<std::size_t>{4} : std::set<std::size_t>{});
  }
  EXPECT_EQ(find(store, {no(), a, number(3), half, nullptr}), StateStore::kNone);
}

// A counter slot meets 300 values, one at a time, each state built from the
// one before: its bits grow five times while states are stored.
TEST_F(StateStoreTest, SlotsWidenWithoutLosingStoredStates) {
  StateStore store(3);
  store.expect(0, no());
  store.expect(0, yes());
  store.expect(1, number(0));
  store.expect(2, yes());
  store.lay_out();
  auto values = [&](long i) {
    return std::vector<Node*>{i % 2 == 0 ? no() : yes(), number(i), yes()};
  };
  std::vector<StateStore::Id> ids{add(store, values(0))};
  for (long i = 1; i < 300; ++i) {
    store.pack_from(ids.back());
    store.change(0, values(i)[0]);
    store.change(1, values(i)[1]);
    ASSERT_EQ(store.find(), StateStore::kNone) << i;
    ids.push_back(store.add({}));
  }
  for (long i = 0; i < 300; ++i) {
    EXPECT_EQ(values_of(store, ids[i], 3), values(i)) << i;
    EXPECT_EQ(find(store, values(i)), ids[i]) << i;
  }
}

// A state unpacked over another, from before and after a widening, is the
// state unpacked afresh: 70 Boolean slots over two words, a slot of one value
// and a counter whose bits grow.
TEST_F(StateStoreTest, UnpackingOverAnotherStateWritesEveryDifferingSlot) {
  const std::size_t n = 72;
  StateStore store(n);
  for (std::size_t slot = 0; slot < 70; ++slot) {
    store.expect(slot, no());
    store.expect(slot, yes());
  }
  store.expect(70, yes());
  store.expect(71, number(0));
  store.lay_out();
  auto values = [&](long i) {
    std::vector<Node*> v;
    for (long slot = 0; slot < 70; ++slot) {
      v.push_back((i * slot + slot * slot) % 5 < 2 ? yes() : no());
    }
    v.push_back(yes());
    v.push_back(number(i));
    return v;
  };
  std::vector<StateStore::Id> ids;
  for (long i = 0; i < 8; ++i) ids.push_back(add(store, values(i)));
  auto over = [&](std::size_t from, std::size_t to, didoror::SearchState& state) {
    store.unpack_over(ids[from], ids[to], state);
    EXPECT_EQ(state.assignments(), values(static_cast<long>(to))) << from << " to " << to;
  };
  didoror::SearchState early(n);
  store.unpack(ids[1], early);
  for (long i = 8; i < 40; ++i) ids.push_back(add(store, values(i)));  // widens slot 71
  over(1, 39, early);
  for (std::size_t from = 0; from < ids.size(); from += 3) {
    for (std::size_t to = 0; to < ids.size(); to += 2) {
      didoror::SearchState state(n);
      store.unpack(ids[from], state);
      over(from, to, state);
    }
  }
}

TEST_F(StateStoreTest, ForgottenStatesAreNoLongerDuplicates) {
  StateStore store(2);
  store.lay_out();
  auto values = [&](long i) { return std::vector<Node*>{number(i % 97), number(i / 97)}; };
  const long n = 3000;
  std::vector<StateStore::Id> ids;
  for (long i = 0; i < n; ++i) ids.push_back(add(store, values(i)));
  for (long i = 0; i < n; i += 3) store.forget(ids[i]);
  for (long i = 0; i < n; ++i) {
    EXPECT_EQ(find(store, values(i)), i % 3 == 0 ? StateStore::kNone : ids[i]) << i;
  }
  // A forgotten state can be stored again, as a new record.
  const StateStore::Id again = add(store, values(0));
  EXPECT_EQ(again, static_cast<StateStore::Id>(n));
  EXPECT_EQ(find(store, values(0)), again);
  EXPECT_EQ(values_of(store, ids[0], 2), values(0));
}

TEST_F(StateStoreTest, LandmarkSetsAreSharedByNumber) {
  StateStore store(1);
  EXPECT_EQ(store.landmark_set(0, {}), 0u);
  const std::uint32_t one = store.landmark_set(0, {1});
  EXPECT_NE(one, 0u);
  EXPECT_EQ(store.landmark_set(one, {1}), one);
  EXPECT_EQ(store.landmark_set(0, {1}), one);
  const std::uint32_t two = store.landmark_set(one, {1, 2});
  EXPECT_NE(two, one);
  EXPECT_EQ(store.landmark_set(0, {2, 1}), two);
}

}  // namespace
}  // namespace dravo::testing
