// The ids of event instances read by index agree with the interpreter's.

#include "planners/temporal/instance_ids.hpp"

#include <gtest/gtest.h>

namespace dravo::tp::ftp {
namespace {

TEST(InstanceIds, AgreeWithTheInterpreterInOrderOfFirstUse) {
  TNInterpreter<EventInstance> interpreter;
  InstanceIds ids(interpreter);
  Event first, second, loose;  // `loose` belongs to no table
  first.set_table_index(0);
  second.set_table_index(5);

  EXPECT_EQ(ids({&second, 7}), 0u);
  EXPECT_EQ(ids({&first, 0}), 1u);
  EXPECT_EQ(interpreter.get_id({&first, 9}), 2u);  // given out past the table
  EXPECT_EQ(ids({&loose, 3}), 3u);
  EXPECT_EQ(ids({&first, 9}), 2u);
  EXPECT_EQ(ids({&second, 2}), 4u);
  EXPECT_EQ(ids({&first, 100}), 5u);

  // Asked again, in any order, through either.
  EXPECT_EQ(ids({&loose, 3}), 3u);
  EXPECT_EQ(ids({&second, 7}), 0u);
  EXPECT_EQ(ids({&first, 0}), 1u);
  EXPECT_EQ(interpreter.get_id({&second, 2}), 4u);
  EXPECT_EQ(interpreter.get_label(5), (EventInstance{&first, 100}));
  EXPECT_EQ(interpreter.size(), 6u);
}

// The problem's timed events have one instance each, numbered far from 0;
// an action's events are numbered anew at each opening, in any order.
TEST(InstanceIds, AnEventsNumbersMayStartAnywhere) {
  TNInterpreter<EventInstance> interpreter;
  InstanceIds ids(interpreter);
  Event event;
  event.set_table_index(3);
  EXPECT_EQ(ids({&event, 1000000}), 0u);
  EXPECT_EQ(ids({&event, 999998}), 1u);  // below the first
  EXPECT_EQ(ids({&event, 1000003}), 2u);
  EXPECT_EQ(ids({&event, 999999}), 3u);
  for (const auto& [number, id] : {std::pair{1000000ul, 0u}, std::pair{999998ul, 1u},
                                   std::pair{1000003ul, 2u}, std::pair{999999ul, 3u}}) {
    EXPECT_EQ(ids({&event, number}), id);
    EXPECT_EQ(interpreter.get_id({&event, number}), id);
  }
  EXPECT_EQ(ids({&event, 0}), 4u);
  EXPECT_EQ(interpreter.size(), 5u);
}

}  // namespace
}  // namespace dravo::tp::ftp
