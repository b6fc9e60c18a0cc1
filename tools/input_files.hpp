#pragma once

// The files the command reads, checked before any is read, so that each
// refusal is one line of the same form whatever reader would have met it.

#include <string>
#include <vector>

namespace dravo::tool {

// "File '<path>' does not exist!", or "File '<path>' cannot be read" and the
// system's reason ("(Is a directory)", "(Permission denied)", "(Too many
// levels of symbolic links)", "(Not a directory)"), for the first such path.
void check_input_files(const std::vector<std::string>& paths);

}  // namespace dravo::tool
