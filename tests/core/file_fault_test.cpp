#include "core/file_fault.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace dravo {
namespace {

// The reasons a file the command reads can give, root or not: a file
// without read permission is one that root reads anyway.
TEST(FileFault, NamesTheFileAndTheSystemsReason) {
  EXPECT_EQ(file_fault_message("locked.pddl", "read", EACCES),
            "File 'locked.pddl' cannot be read (Permission denied)");
  EXPECT_EQ(file_fault_message("loop", "read", ELOOP),
            "File 'loop' cannot be read (Too many levels of symbolic links)");
  EXPECT_EQ(file_fault_message("out/", "written", EISDIR),
            "File 'out/' cannot be written (Is a directory)");
  EXPECT_EQ(file_fault_message("plan.txt", "written in full", 0),
            "File 'plan.txt' cannot be written in full!");
}

}  // namespace
}  // namespace dravo
