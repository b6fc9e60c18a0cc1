#pragma once

// Training memory: search states with all their one-step successors, the
// data a learner fits a value or distance model to.
//
// An entry is a state vector with a list of (value, successor vector) pairs:
// 1 for a goal successor, 0 for any other, -1 with an empty vector where the
// transition yields no state. Its text has one line per entry, no blanks:
//
//   [0,1,0.5];1:[1,1,0.5];0:[0,0,0.5];-1:None;
//
// numbers in the stream's default format (6 significant digits).

#include <utility>
#include <vector>

namespace dravo::tp::ftp {

using MemorySuccessor = std::pair<double, std::vector<float>>;
using MemoryEntry = std::pair<std::vector<float>, std::vector<MemorySuccessor>>;
using TrainingMemory = std::vector<MemoryEntry>;

}  // namespace dravo::tp::ftp
