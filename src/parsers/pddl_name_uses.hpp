#pragma once

// The names a PDDL text uses, as a user of PDDL reads them. PDDL names do not
// tell upper from lower case; the model's names do, and have '_' where PDDL
// writes '-'. Where a caller asks for it (PddlNames::as_pddl), the reader
// reads a use that differs only in case from exactly one declaration of its
// kind as that declaration, and refuses every other name it does not know
// with one line that names it as the file spells it, with the file and line:
// "problem.pddl:4: unknown object site-bb". '-' and '_' are different
// characters there: site-b is not a declared site_b. A variable is read as
// the parameter of its action that it names without case ("?T" as "?t").
// Two declarations of one kind that differ only in case are refused as well,
// as two that differ only in '-' and '_' always are.

#include <array>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace dravo {

// How the PDDL reader takes names it does not know.
enum class PddlNames {
  as_written,  // with the case as written; the type check refuses the rest
  as_pddl,     // as this header says
};

// What a name is used or declared as.
enum class NameUseKind { type, object, predicate, function, action, variable };

struct NameUse {
  NameUseKind kind;
  std::string spelling;  // as the file writes it ("site-b", "?from")
  int line;              // in the text read, from 1
};

struct Declaration {
  std::string name;  // the model's name
  NameUse as;
};

// Types and the names of expressions are looked up apart; a variable only
// among the parameters of its action, which the reader checks itself.
enum class NameSpace { types, expressions, variables };
constexpr std::size_t kNameSpaces = 3;

NameSpace space_of(NameUseKind kind);

// The kind in a message: "type", "object", "predicate", ...
const char* word_for(NameUseKind kind);
// Predicates and functions are one kind of declaration: the model has one
// name space of fluents.
NameUseKind declaration_kind(NameUseKind kind);

// Something for each spelling of a name in each name space.
template <typename T>
class BySpelling {
 public:
  using Map = std::unordered_map<std::string, T>;
  Map& operator[](NameSpace space) { return spaces_[static_cast<std::size_t>(space)]; }
  const Map& operator[](NameSpace space) const { return spaces_[static_cast<std::size_t>(space)]; }
  bool empty() const {
    for (const Map& names : spaces_) {
      if (!names.empty()) return false;
    }
    return true;
  }
  void clear() {
    for (Map& names : spaces_) names.clear();
  }

 private:
  std::array<Map, kNameSpaces> spaces_;
};

// The first use of each name.
using NameUses = BySpelling<NameUse>;
// The declared model name each spelling, written in another case, reads as.
using NameRenames = BySpelling<std::string>;
// A line of the text read as "path:line".
using LineLocator = std::function<std::string(int line)>;

// The model's name of a PDDL name: '_' for '-'.
std::string model_name(const std::string& spelling);
// The model's name of a variable: "?from-loc" is "_param_from_loc".
std::string variable_name(const std::string& spelling);
// The name in lower case, as PDDL compares names.
std::string folded(const std::string& name);

// The renames under which every use of a parsed text names a declaration.
// Applications used as numbers (`numeric`, by model name) are functions in
// the messages. Throws ParserError "<where>: unknown <kind> <spelling>" for
// the first use, by line, that none can name (every use of a variable given
// here is one that its action does not declare), and "<where>: the names <a>
// and <b> differ only in case, which PDDL does not tell apart" for two
// declarations of one kind.
NameRenames renames_for_uses(const NameUses& uses, const std::vector<Declaration>& declarations,
                             const std::unordered_set<std::string>& numeric,
                             const LineLocator& locate);

}  // namespace dravo
