#pragma once

// Where the library's log lines go when the tool runs. "-l N" writes every line
// up to level N on standard error; without "-l", a terminal on standard error
// gets the planners' progress lines (level INFO), at most one every few
// seconds, so that a long search is not silent; any other standard error gets
// none, as scripts expect.

#include <optional>

namespace dravo::tool {

// `level`: the "-l" value given on the command line, if any.
void route_log_lines(std::optional<long> level);

}  // namespace dravo::tool
