#pragma once

// What the command-line tool is busy with, so that running out of memory can
// be reported with the work it stopped: the input is read, the planner is set
// up (its compiler chain grounds the problem), it searches, or the plan is
// checked.

namespace dravo::tool {

enum class Stage { reading, grounding, search, validation };

inline const char* describe(Stage stage) {
  switch (stage) {
    case Stage::reading:
      return "while reading the input";
    case Stage::grounding:
      return "while grounding the problem";
    case Stage::search:
      return "during the search";
    case Stage::validation:
      return "while validating the plan";
  }
  return "";
}

}  // namespace dravo::tool
