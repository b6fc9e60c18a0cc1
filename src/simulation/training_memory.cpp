// The text of training memory.

#include "simulation/training_memory.hpp"

#include <ostream>

#include "simulation/rl_simulator.hpp"

namespace dravo::tp::ftp {

namespace {

// Writes the values comma-separated between brackets and closes with a semicolon, so {0, 1, 0.5}
// becomes "[0,1,0.5];" and an empty vector becomes "[];".
void write_vector(std::ostream& out, const std::vector<float>& values) {
  out << '[';
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) out << ',';
    out << values[i];
  }
  out << "];";
}

}  // namespace

void RLSimulator::dump_memory(std::ostream& out, const TrainingMemory& memory) {
  for (const auto& [state, successors] : memory) {
    write_vector(out, state);
    for (const auto& [value, successor] : successors) {
      out << value << ':';
      // An empty successor vector marks a transition that yields no state, so it prints as "None;"
      // rather than "[];".
      if (successor.empty()) {
        out << "None;";
      } else {
        write_vector(out, successor);
      }
    }
    out << '\n';
  }
}

}  // namespace dravo::tp::ftp
