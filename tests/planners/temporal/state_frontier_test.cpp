// A list of the problem's own timed events stands in a frontier's shape for
// its events by a tag exactly where those events are a suffix of the first
// list of its kind: whether the list shares that list's chunk, as the
// search's lists do, or holds equal events in a chunk of its own.

#include <gtest/gtest.h>

#include <vector>

#include "planners/temporal/event.hpp"
#include "planners/temporal/state_frontier.hpp"

namespace dravo::testing {
namespace {

using tp::Event;
using tp::ftp::EventInstance;
using tp::ftp::FixedSuffixes;
using tp::ftp::TodoLists;

TEST(FixedSuffixesTest, ASuffixOfTheFirstListIsToldByItsKindAlone) {
  Event e[4];
  const std::vector<EventInstance> whole{{&e[0], 2}, {&e[1], 3}, {&e[2], 4}, {&e[3], 5}};
  const TodoLists first({whole});
  FixedSuffixes suffixes;
  ASSERT_EQ(suffixes.tag(first, 0, true), 1u);
  // The head taken, as a step applies it: the first list's chunk.
  TodoLists rest;
  rest.assign_without_owned(first, &e[0]);
  ASSERT_EQ(rest.front().begin(), first.front().begin() + 1);

  struct Case {
    const char* name;
    TodoLists lists;
    std::uintptr_t tag;
  };
  const Case cases[] = {
      {"the head taken", rest, 1},
      {"equal events in a chunk of their own", TodoLists({{whole[2], whole[3]}}), 1},
      {"equal events at other instances", TodoLists({{{&e[3], 9}}}), 1},
      {"an event missing in the middle", TodoLists({{whole[0], whole[2], whole[3]}}), 0},
      {"another event last", TodoLists({{whole[1], whole[2]}}), 0},
      {"longer than the first", TodoLists({{{&e[3], 1}, whole[0], whole[1], whole[2], whole[3]}}),
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(suffixes.tag(c.lists, 0, true), c.tag);
  }
  // The other kind has a first list, and a tag, of its own.
  EXPECT_EQ(suffixes.tag(TodoLists({{whole[0], whole[1]}}), 0, false), 2u);
  EXPECT_EQ(suffixes.tag(TodoLists({{whole[1]}}), 0, false), 2u);
  EXPECT_EQ(suffixes.tag(TodoLists({{whole[2]}}), 0, false), 0u);
}

}  // namespace
}  // namespace dravo::testing
