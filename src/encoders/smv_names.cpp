/*
 * Names SMV variables. The file provides a fixed set of reserved words, an identifier test, and a
 * generator that appends _0, _1 and so on to a base until the name is absent from a caller-owned
 * set, then records it there. Names are unique only among those handed out with the same set, and
 * reserved words are kept out only when the caller seeds that set with smv_reserved_words().
 */
#include "encoders/smv_names.hpp"

#include "core/errors.hpp"

namespace dravo::ltl {

const std::unordered_set<std::string>& smv_reserved_words() {
  // The set is built once, on the first call, and shared by every later call.
  static const std::unordered_set<std::string> words = {
      "MODULE",  "DEFINE",     "MDEFINE",   "CONSTANTS", "VAR",     "IVAR",       "FROZENVAR",
      "INIT",    "TRANS",      "INVAR",     "SPEC",      "CTLSPEC", "LTLSPEC",    "PSLSPEC",
      "COMPUTE", "NAME",       "INVARSPEC", "FAIRNESS",  "JUSTICE", "COMPASSION", "ISA",
      "ASSIGN",  "CONSTRAINT", "SIMPWFF",   "CTLWFF",    "LTLWFF",  "PSLWFF",     "COMPWFF",
      "IN",      "MIN",        "MAX",       "MIRROR",    "PRED",    "PREDICATES", "process",
      "array",   "of",         "boolean",   "integer",   "real",    "word",       "word1",
      "bool",    "signed",     "unsigned",  "extend",    "resize",  "sizeof",     "uwconst",
      "swconst", "EX",         "AX",        "EF",        "AF",      "EG",         "AG",
      "E",       "F",          "O",         "G",         "H",       "X",          "Y",
      "Z",       "A",          "U",         "S",         "V",       "T",          "BU",
      "EBF",     "ABF",        "EBG",       "ABG",       "case",    "esac",       "mod",
      "next",    "init",       "union",     "in",        "xor",     "xnor",       "self",
      "TRUE",    "FALSE",      "count",     "abs",       "toint",   "floor",      "max",
      "min"};
  return words;
}

bool is_smv_identifier(const std::string& name) {
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (name.empty() || !letter(name[0])) return false;
  for (char c : name) {
    // '$', '#' and '-' are allowed after the first character, never as the first.
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '$' && c != '#' && c != '-') return false;
  }
  return true;
}

std::string get_fresh_variable_name(const std::string& base,
                                    std::unordered_set<std::string>& used) {
  if (!is_smv_identifier(base)) {
    throw LtlEncoderError("'") << base << "' is not a valid SMV identifier";
  }
  std::string name = base;
  // Example: base 'x' with used {x, x_0} tries x_0, then x_1, and returns x_1. Suffixed names stay
  // identifiers, since the base is one and '_' and digits are allowed.
  for (unsigned long counter = 0; used.count(name) != 0; ++counter) {
    name = base + "_" + std::to_string(counter);
  }
  used.insert(name);
  return name;
}

}  // namespace dravo::ltl
