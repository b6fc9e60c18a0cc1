#pragma once

// Names of SMV variables. Every name the encoder hands out is unique within
// one model and is a valid SMV identifier that is not a keyword of the SMV
// language, so the model text reads back as it was meant.

#include <string>
#include <unordered_set>

namespace dravo::ltl {

// The keywords and reserved identifiers of the SMV input language; seeded
// into the used names so that a model name equal to one gets a suffix.
const std::unordered_set<std::string>& smv_reserved_words();

// True for a letter or '_' followed by letters, digits and '_', '$', '#', '-'.
bool is_smv_identifier(const std::string& name);

// The first of `base`, `base`_0, `base`_1, ... not in `used`, added to `used`.
// LtlEncoderError naming `base` when it is not an SMV identifier.
std::string get_fresh_variable_name(const std::string& base, std::unordered_set<std::string>& used);

}  // namespace dravo::ltl
