#include "plans/temporal_network.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace dravo {
namespace {

// Networks over readable labels, once with floating-point and once with exact
// distances; every case below must hold for both.
template <typename T>
class TemporalNetworkTest : public ::testing::Test {
 protected:
  using Network = TemporalNetwork<std::string, T>;

  static T number(int numerator, int denominator = 1) {
    return static_cast<T>(rational(numerator) / rational(denominator));
  }

  void add_le(const std::string& a, const std::string& b, const T& w) {
    network.add_le(interpreter, a, b, w);
  }

  T time(const std::string& label) {
    return network.get_min_makespan_solution(interpreter).at(label);
  }

  // Targets of a point's edge list, newest first.
  std::vector<std::uint32_t> targets(const Network& of, const std::string& label) {
    std::vector<std::uint32_t> result;
    for (const auto& edge : of.edges(interpreter.get_id(label))) result.push_back(edge.target);
    return result;
  }

  TNInterpreter<std::string> interpreter;
  Network network{rational(1) / 100};
};

using DistanceTypes = ::testing::Types<double, rational>;
TYPED_TEST_SUITE(TemporalNetworkTest, DistanceTypes);

TYPED_TEST(TemporalNetworkTest, EmptyNetworkAndUnconstrainedPoints) {
  EXPECT_TRUE(this->network.get_min_makespan_solution(this->interpreter).empty());
  this->network.add_time_point(this->interpreter.get_id("lonely"));
  EXPECT_EQ(this->time("lonely"), this->number(0));
  EXPECT_TRUE(this->network.consistent);
}

TYPED_TEST(TemporalNetworkTest, FixedDistanceBetweenTwoPoints) {
  this->add_le("s", "e", this->number(-3));
  this->add_le("e", "s", this->number(3));
  EXPECT_TRUE(this->network.consistent);
  EXPECT_EQ(this->time("s"), this->number(0));
  EXPECT_EQ(this->time("e"), this->number(3));
}

TYPED_TEST(TemporalNetworkTest, UpperBoundAgainstLowerBound) {
  this->add_le("a", "b", this->number(-2));
  this->add_le("b", "a", this->number(2));
  EXPECT_TRUE(this->network.consistent);
  EXPECT_EQ(this->time("a"), this->number(0));
  EXPECT_EQ(this->time("b"), this->number(2));

  auto tight = this->network;
  tight.add_le(this->interpreter, "b", "a", this->number(1));
  EXPECT_FALSE(tight.consistent);
  EXPECT_TRUE(this->network.consistent);
}

TYPED_TEST(TemporalNetworkTest, RiseSpreadsAlongChains) {
  // c after b after a, and d after c; then a is pushed to 10 by x.
  this->add_le("a", "b", this->number(-1));
  this->add_le("b", "c", this->number(-3, 4));
  this->add_le("c", "d", this->number(-5));
  this->add_le("x", "a", this->number(-10));
  EXPECT_TRUE(this->network.consistent);
  EXPECT_EQ(this->time("a"), this->number(10));
  EXPECT_EQ(this->time("b"), this->number(11));
  EXPECT_EQ(this->time("c"), this->number(47, 4));
  EXPECT_EQ(this->time("d"), this->number(67, 4));
  EXPECT_EQ(this->time("x"), this->number(0));
}

TYPED_TEST(TemporalNetworkTest, SelfEdges) {
  const auto tolerance = this->network.tolerance();
  for (const auto& w : {this->number(5), this->number(0), TypeParam(-tolerance)}) {
    auto network = this->network;
    network.add_le(this->interpreter, "x", "x", w);
    EXPECT_TRUE(network.consistent) << w;
    EXPECT_EQ(this->targets(network, "x").size(), 1u) << w;
    EXPECT_EQ(network.potentials.at(this->interpreter.get_id("x")), this->number(0)) << w;
  }
  this->add_le("x", "x", this->number(-1, 5000));
  EXPECT_FALSE(this->network.consistent);
}

TYPED_TEST(TemporalNetworkTest, ViolationWithinToleranceIsNotPropagated) {
  this->add_le("a", "b", this->number(-1, 20000));
  EXPECT_TRUE(this->network.consistent);
  EXPECT_EQ(this->time("a"), this->number(0));
  EXPECT_EQ(this->time("b"), this->number(0));
  EXPECT_EQ(this->targets(this->network, "a").size(), 1u);
}

TYPED_TEST(TemporalNetworkTest, OnlyTighterEdgesAreRecorded) {
  this->add_le("a", "b", this->number(7));
  this->add_le("a", "b", this->number(5));
  EXPECT_EQ(this->targets(this->network, "a").size(), 2u);

  this->add_le("c", "d", this->number(5));
  this->add_le("c", "d", this->number(7));
  this->add_le("c", "d", this->number(5));
  EXPECT_EQ(this->targets(this->network, "c").size(), 1u);
  EXPECT_EQ(this->network.edges(this->interpreter.get_id("c")).front().value, this->number(5));
}

TYPED_TEST(TemporalNetworkTest, StrictnessBreaksTiesBetweenEqualBounds) {
  struct Case {
    bool old_strict;
    int new_value;
    bool new_strict;
    bool recorded;
  };
  const Case cases[] = {
      {false, 4, false, false},  // equal
      {false, 4, true, true},    // strict over non-strict
      {true, 4, false, false},   // non-strict over strict
      {true, 4, true, false},    // equal strict
      {true, 3, false, true},    // smaller value
      {false, 5, true, false},   // larger value
  };
  for (const Case& c : cases) {
    typename TestFixture::Network network{rational(1) / 100};
    network.add_time_point(0);
    network.add_time_point(1);
    ASSERT_TRUE(network.add_constraint(0, 1, {this->number(4), c.old_strict}));
    EXPECT_EQ(network.add_constraint(0, 1, {this->number(c.new_value), c.new_strict}), c.recorded)
        << "old strict " << c.old_strict << ", new " << c.new_value << " strict " << c.new_strict;
  }
}

TYPED_TEST(TemporalNetworkTest, InconsistentNetworkStillNumbersPointsButRecordsNothing) {
  this->add_le("a", "b", this->number(-2));
  this->add_le("b", "a", this->number(1));
  ASSERT_FALSE(this->network.consistent);
  const auto edges_before = this->targets(this->network, "a");

  this->add_le("p", "q", this->number(-4));
  this->add_le("a", "q", this->number(-4));
  EXPECT_FALSE(this->network.consistent);
  EXPECT_EQ(this->interpreter.get_id("p"), 2u);
  EXPECT_EQ(this->interpreter.get_id("q"), 3u);
  EXPECT_EQ(this->network.potentials.at(2), this->number(0));
  EXPECT_EQ(this->network.potentials.at(3), this->number(0));
  EXPECT_EQ(this->targets(this->network, "a"), edges_before);
  EXPECT_EQ(this->network.neighbors(2), nullptr);

  try {
    this->network.get_min_makespan_solution(this->interpreter);
    FAIL() << "an inconsistent network has no solution";
  } catch (const TemporalNetworkIsUnsat& error) {
    EXPECT_STREQ(error.what(), "TemporalNetworkIsUnsat: ");
  }
}

TYPED_TEST(TemporalNetworkTest, CopiesShareEdgesAndEvolveApart) {
  this->add_le("a", "b", this->number(-2));
  this->add_le("b", "c", this->number(-3));
  const auto original = this->network;
  auto copy = this->network;
  const auto a = this->interpreter.get_id("a");
  EXPECT_EQ(copy.neighbors(a), original.neighbors(a));

  copy.add_le(this->interpreter, "a", "c", this->number(-9));
  copy.add_le(this->interpreter, "x", "a", this->number(-1));
  EXPECT_EQ(this->targets(copy, "a").size(), 2u);
  EXPECT_EQ(copy.potentials.at(this->interpreter.get_id("c")), this->number(10));

  // Neither the network the copy came from nor an older copy moved.
  for (const auto* network : {&std::as_const(this->network), &original}) {
    EXPECT_EQ(this->targets(*network, "a").size(), 1u);
    EXPECT_FALSE(network->potentials.contains(this->interpreter.get_id("x")));
    EXPECT_EQ(network->potentials.at(this->interpreter.get_id("c")), this->number(5));
  }
}

// Copies of one network take the same new labels in different orders, so
// their points have those ids at different positions: each copy must find its
// own point for an id, and a copy taken before either must find none.
TYPED_TEST(TemporalNetworkTest, CopiesNumberNewPointsApart) {
  this->add_le("a", "b", this->number(-1));
  const auto before = this->network;
  auto x_first = this->network;
  auto y_first = this->network;
  x_first.add_le(this->interpreter, "a", "x", this->number(-2));
  x_first.add_le(this->interpreter, "x", "y", this->number(-3));
  y_first.add_le(this->interpreter, "y", "a", this->number(-4));
  y_first.add_le(this->interpreter, "y", "x", this->number(-5));
  auto later = y_first;
  later.add_le(this->interpreter, "x", "b", this->number(-1));

  const auto x = this->interpreter.get_id("x");
  const auto y = this->interpreter.get_id("y");
  EXPECT_EQ(x_first.potentials.at(x), this->number(2));
  EXPECT_EQ(x_first.potentials.at(y), this->number(5));
  EXPECT_EQ(y_first.potentials.at(y), this->number(0));
  EXPECT_EQ(y_first.potentials.at(x), this->number(5));
  EXPECT_EQ(later.potentials.at(this->interpreter.get_id("b")), this->number(6));
  EXPECT_EQ(this->targets(y_first, "y"), this->targets(later, "y"));
  for (const auto* network : {&before, &std::as_const(this->network)}) {
    EXPECT_FALSE(network->potentials.contains(x));
    EXPECT_FALSE(network->potentials.contains(y));
  }
}

// Edge lists summarise their targets to skip walks; targets that share a
// summary bit (positions 32 apart) or lie past every target must still be
// told apart, in a copy's list as in the original's.
TEST(TemporalNetworkEdges, TargetsSharingASummaryBitKeepTheirOwnEdges) {
  TNInterpreter<int> interpreter;
  TemporalNetwork<int, double> network{rational(1) / 100};
  for (int i = 1; i <= 40; ++i) network.add_time_point(interpreter.get_id(i));
  const auto id = [&](int label) { return interpreter.get_id(label); };
  EXPECT_TRUE(network.add_constraint(id(1), id(3), Bound<double>{5.0, false}));
  auto copy = network;
  EXPECT_FALSE(copy.add_constraint(id(1), id(3), Bound<double>{6.0, false}));
  EXPECT_TRUE(copy.add_constraint(id(1), id(35), Bound<double>{7.0, false}));
  EXPECT_FALSE(copy.add_constraint(id(1), id(35), Bound<double>{7.0, false}));
  EXPECT_FALSE(copy.add_constraint(id(1), id(3), Bound<double>{5.0, false}));
  EXPECT_TRUE(copy.add_constraint(id(1), id(3), Bound<double>{4.0, false}));
  EXPECT_TRUE(copy.add_constraint(id(1), id(41), Bound<double>{9.0, false}));
  EXPECT_TRUE(network.add_constraint(id(1), id(35), Bound<double>{8.0, false}));
  EXPECT_EQ(copy.edges(id(1)).size(), 4u);
  EXPECT_EQ(network.edges(id(1)).size(), 2u);
}

// Double distances are numbered once per family of networks: each edge must
// still give back its own distance bit for bit, across the growth of the
// numbering and for the two zeros, and for the short binary fractions
// (durations, their quarters) whose bit patterns differ in the high half only.
TEST(TemporalNetworkDistances, EdgesKeepTheirExactDistances) {
  TNInterpreter<int> interpreter;
  TemporalNetwork<int, double> network{rational(1) / 100};
  std::vector<double> distances{0.0, -0.0, 1e-300, -1.0 / 3, 2.5};
  for (int i = 0; i < 2000; ++i) distances.push_back(1000.0 + i / 7.0);
  for (int i = 1; i < 600; ++i) distances.push_back((i % 2 == 0 ? -0.25 : 0.25) * i);
  auto copy = network;
  for (std::size_t i = 0; i < distances.size(); ++i) {
    copy.add_le(interpreter, static_cast<int>(i + 1), 0, distances[i]);
    copy.add_le(interpreter, static_cast<int>(i + 1), -1, distances[i % 5]);
  }
  ASSERT_TRUE(copy.consistent);
  for (std::size_t i = 0; i < distances.size(); ++i) {
    const auto edges = copy.edges(interpreter.get_id(static_cast<int>(i + 1)));
    ASSERT_EQ(edges.size(), 2u);
    for (const auto& [edge, expected] :
         {std::pair{edges[0], distances[i % 5]}, std::pair{edges[1], distances[i]}}) {
      EXPECT_EQ(edge.value, expected) << i;
      EXPECT_EQ(std::signbit(edge.value), std::signbit(expected)) << i;
    }
  }
}

// Cutting edge lists to size leaves the lists other networks share alone and
// keeps every edge in its order; the network goes on growing afterwards.
TYPED_TEST(TemporalNetworkTest, ShrinkToFitKeepsEdgesAndSharedLists) {
  for (int i = 0; i < 5; ++i)
    this->add_le("a", std::string("p").append(std::to_string(i)), this->number(-i));
  auto copy = this->network;
  const auto a = this->interpreter.get_id("a");
  const auto* shared = copy.neighbors(a);
  copy.add_le(this->interpreter, "b", "a", this->number(-1));
  for (int i = 0; i < 3; ++i)
    copy.add_le(this->interpreter, "b", std::string("q").append(std::to_string(i)),
                this->number(0));
  const auto before = this->targets(copy, "b");

  copy.shrink_to_fit();
  this->network.shrink_to_fit();
  EXPECT_EQ(copy.neighbors(a), shared);
  EXPECT_EQ(this->network.neighbors(a), shared);
  EXPECT_EQ(this->targets(copy, "b"), before);

  for (int i = 3; i < 40; ++i)
    copy.add_le(this->interpreter, "b", std::string("q").append(std::to_string(i)),
                this->number(-i));
  copy.add_le(this->interpreter, "c", "b", this->number(-2));
  ASSERT_TRUE(copy.consistent);
  EXPECT_EQ(this->targets(copy, "b").size(), before.size() + 37);
  EXPECT_EQ(copy.potentials.at(this->interpreter.get_id("q39")), this->number(41));
  EXPECT_EQ(this->targets(this->network, "a").size(), 5u);
}

// Networks done growing share equal blocks of times and equal edge lists; a
// later write to one of them, by a holder or by the last one left, never
// shows in the others.
TYPED_TEST(TemporalNetworkTest, EqualTimesAndEdgesAreSharedAndStayApartOnWrite) {
  this->add_le("a", "b", this->number(-1));
  auto first = this->network, second = this->network;
  for (auto* network : {&first, &second}) {
    network->add_le(this->interpreter, "x", "a", this->number(-5));
    network->add_le(this->interpreter, "b", "x", this->number(10));
    network->shrink_to_fit();
  }
  const auto a = this->interpreter.get_id("a"), b = this->interpreter.get_id("b");
  const auto x = this->interpreter.get_id("x");
  EXPECT_EQ(&first.potentials.at(a), &second.potentials.at(a));
  EXPECT_EQ(first.neighbors(b), second.neighbors(b));
  EXPECT_EQ(first.neighbors(x), second.neighbors(x));

  first.add_le(this->interpreter, "y", "b", this->number(-9));
  first.add_le(this->interpreter, "b", "y", this->number(20));
  EXPECT_EQ(first.potentials.at(b), this->number(9));
  EXPECT_EQ(second.potentials.at(b), this->number(6));
  EXPECT_EQ(this->targets(first, "b").size(), 2u);
  EXPECT_EQ(this->targets(second, "b").size(), 1u);
  {
    auto third = second;
    third.shrink_to_fit();
  }
  second.add_le(this->interpreter, "x", "b", this->number(-7));  // held alone now
  auto fourth = this->network;
  fourth.add_le(this->interpreter, "x", "a", this->number(-5));
  fourth.shrink_to_fit();
  EXPECT_EQ(second.potentials.at(b), this->number(7));
  EXPECT_EQ(fourth.potentials.at(b), this->number(6));
  EXPECT_EQ(this->network.potentials.at(b), this->number(1));
}

// Edge nodes live in memory their family of networks shares: a copy keeps its
// edges when the network it came from is gone, and assigning another family
// over the last member of one frees the old edges first (the sanitizer sees
// any node freed after its memory).
TYPED_TEST(TemporalNetworkTest, EdgesOutliveTheNetworksTheyCameFrom) {
  using Network = typename TestFixture::Network;
  auto* first = new Network(rational(1) / 100);
  first->add_le(this->interpreter, "a", "b", this->number(-2));
  Network copy(*first, 4);
  delete first;
  copy.add_le(this->interpreter, "b", "c", this->number(-3));
  EXPECT_EQ(copy.potentials.at(this->interpreter.get_id("c")), this->number(5));

  Network other(rational(1) / 100);
  other.add_le(this->interpreter, "a", "c", this->number(-7));
  copy = other;
  EXPECT_EQ(copy.potentials.at(this->interpreter.get_id("c")), this->number(7));
  EXPECT_EQ(this->targets(copy, "b").size(), 0u);
  Network moved(rational(1) / 100);
  moved.add_le(this->interpreter, "x", "y", this->number(-1));
  moved = std::move(copy);
  moved.add_le(this->interpreter, "c", "d", this->number(-1));
  EXPECT_EQ(moved.potentials.at(this->interpreter.get_id("d")), this->number(8));
  EXPECT_FALSE(moved.potentials.contains(this->interpreter.get_id("x")));
}

// With the tolerance, an edge may stay violated by up to the tolerance, so two
// points can already sit on a slightly negative cycle; a later rise must end in
// inconsistency instead of raising them around the cycle forever.
TYPED_TEST(TemporalNetworkTest, RiseAroundToleratedNegativeCycleIsInconsistent) {
  this->add_le("a", "b", this->number(-9, 100000));
  this->add_le("b", "a", this->number(-9, 100000));
  EXPECT_TRUE(this->network.consistent);
  EXPECT_EQ(this->time("a"), this->number(0));
  EXPECT_EQ(this->time("b"), this->number(0));

  this->add_le("x", "a", this->number(-1));
  EXPECT_FALSE(this->network.consistent);
}

TYPED_TEST(TemporalNetworkTest, RiseAroundLongerToleratedCycleIsInconsistent) {
  const char* ring[] = {"p0", "p1", "p2", "p3", "p4"};
  for (int i = 0; i < 5; ++i) this->add_le(ring[i], ring[(i + 1) % 5], this->number(-1, 20000));
  this->add_le("q", "r", this->number(-3));
  EXPECT_TRUE(this->network.consistent);
  this->add_le("r", "p2", this->number(-1));
  EXPECT_FALSE(this->network.consistent);
}

TYPED_TEST(TemporalNetworkTest, ToleranceIsAHundredthOfEpsilonComputedExactly) {
  const typename TestFixture::Network network{rational(7) / 100};
  EXPECT_EQ(network.epsilon, static_cast<TypeParam>(rational(7) / 100));
  EXPECT_EQ(network.tolerance(), static_cast<TypeParam>(rational(7) / 10000));
}

TEST(TemporalNetworkDouble, ToleranceIsNotRoundedTwice) {
  const TemporalNetwork<int, double> network{rational(7) / 100};
  EXPECT_EQ(network.tolerance(), 0.0007);
  EXPECT_NE(network.tolerance(), 0.07 / 100);
}

TEST(TNInterpreter, NumbersLabelsInOrderOfFirstUse) {
  TNInterpreter<std::string> interpreter;
  EXPECT_EQ(interpreter.get_id("b"), 0u);
  EXPECT_EQ(interpreter.get_id("a"), 1u);
  EXPECT_EQ(interpreter.get_id("b"), 0u);
  EXPECT_EQ(interpreter.get_id("c"), 2u);
  EXPECT_EQ(interpreter.size(), 3u);
  EXPECT_EQ(interpreter.find_id("a"), 1u);
  EXPECT_EQ(interpreter.find_id("d"), std::nullopt);
  EXPECT_EQ(interpreter.get_label(1), "a");
  EXPECT_THROW(interpreter.get_label(3), InternalError);
}

TEST(TNInterpreter, SolutionOfPointWithoutLabelIsAnInternalError) {
  TNInterpreter<std::string> interpreter;
  TemporalNetwork<std::string, double> network{rational(1) / 100};
  network.add_le(interpreter, "a", "b", -1.0);
  network.add_time_point(7);
  try {
    network.get_min_makespan_solution(interpreter);
    FAIL() << "point 7 has no label";
  } catch (const InternalError& error) {
    EXPECT_STREQ(error.what(), "InternalError: ");
  }
}

TEST(TNInterpreter, PairLabelsHashByTheCombiningRule) {
  int storage;
  auto* event = reinterpret_cast<tp::Event*>(&storage);
  const auto h1 = reinterpret_cast<std::size_t>(event);
  const std::size_t expected = h1 ^ (5 + 0x9e3779b9 + (h1 << 6) + (h1 >> 2));
  EXPECT_EQ(TNLabelHash<EventTimePoint>{}({event, 5}), expected);
  EXPECT_EQ(TNLabelHash<EventTimePoint>{}({nullptr, 1}), 1 + 0x9e3779b9);
}

TEST(TemporalNetworkEvents, SchedulesEventOccurrences) {
  TNInterpreter<EventTimePoint> interpreter;
  TemporalNetwork<EventTimePoint, double> search{rational(1) / 100};
  TemporalNetwork<EventTimePoint, rational> replay{rational(1) / 100};
  const EventTimePoint start{nullptr, 0}, end{nullptr, 1}, later{nullptr, 2};
  search.add_le(interpreter, start, end, -2.5);
  search.add_le(interpreter, end, later, -search.epsilon);
  replay.add_le(interpreter, start, end, rational(-5) / 2);
  replay.add_le(interpreter, end, later, -replay.epsilon);
  const auto times = search.get_min_makespan_solution(interpreter);
  const auto exact = replay.get_min_makespan_solution(interpreter);
  EXPECT_EQ(times.at(end), 2.5);
  EXPECT_DOUBLE_EQ(times.at(later), 2.51);
  EXPECT_EQ(exact.at(later), rational(251) / 100);
}

TEST(TemporalNetworkEdges, LongEdgeListsAreFreedWithoutDeepRecursion) {
  using Network = TemporalNetwork<int, double>;
  constexpr std::uint32_t kEdges = 300000;
  auto network = std::make_unique<Network>(rational(1) / 100);
  network->add_time_point(0);
  network->add_time_point(1);
  // A copy taken after every edge makes each edge a list node of its own.
  std::unique_ptr<Network> half, latest;
  for (std::uint32_t i = 1; i <= kEdges; ++i) {
    network->add_constraint(0, 1, {static_cast<double>(kEdges - i)});  // each one tighter
    latest = std::make_unique<Network>(*network);
    if (i == kEdges / 2) half = std::make_unique<Network>(*network);
  }
  latest.reset();
  network.reset();  // frees the newer half; the older half stays with the copy
  EXPECT_EQ(half->edges(0).size(), kEdges / 2);
  half.reset();
}

// Networks far larger than a search state's: the point tables grow past
// every pooled size, and copies taken on the way keep their own times.
TEST(TemporalNetworkPoints, LongChainsGrowAndCopiesKeepTheirTimes) {
  using Network = TemporalNetwork<int, double>;
  constexpr int kPoints = 600;
  TNInterpreter<int> interpreter;
  Network network{rational(1) / 100};
  std::vector<Network> copies;
  for (int i = 1; i < kPoints; ++i) {
    network.add_le(interpreter, i - 1, i, -1.0);  // i at least 1 after i - 1
    if (i % 97 == 0) copies.emplace_back(network, i % 2 == 0 ? 0 : 5);
  }
  network.add_le(interpreter, kPoints, 0, -5.0);  // the whole chain 5 later
  ASSERT_TRUE(network.consistent);
  const auto times = network.get_min_makespan_solution(interpreter);
  ASSERT_EQ(times.size(), std::size_t{kPoints + 1});
  for (int i = 0; i < kPoints; ++i) EXPECT_EQ(times.at(i), i + 5.0) << i;
  for (std::size_t k = 0; k < copies.size(); ++k) {
    const auto copied = copies[k].get_min_makespan_solution(interpreter);
    const int last = 97 * static_cast<int>(k + 1);
    ASSERT_EQ(copied.size(), std::size_t(last + 1)) << "copy " << k;
    for (int i = 0; i <= last; ++i) EXPECT_EQ(copied.at(i), i) << "copy " << k << ", point " << i;
  }
}

}  // namespace
}  // namespace dravo
