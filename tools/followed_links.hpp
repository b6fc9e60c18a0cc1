#pragma once

// Where a path leads once its symbolic links are followed, also when the
// last link points at a name that does not exist yet.

#include <string>

namespace dravo::tool {

// `path` with each symbolic link at its end replaced by the link's target
// (a relative target read from the link's folder), until a name that is no
// link or does not exist: the file that a shell's "> path" writes or makes.
// A loop of links is followed 40 times and left there, for open() to refuse.
std::string followed_links(std::string path);

}  // namespace dravo::tool
