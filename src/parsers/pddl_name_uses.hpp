#pragma once

// The names a PDDL text uses, as a user of PDDL reads them. PDDL names do not
// tell upper from lower case; the model's names do. Where a caller asks for
// it (PddlNames::as_pddl), the reader reads a use that differs only in case
// from exactly one declaration of its kind as that declaration, and refuses
// every other name it does not know with one line that names it as the file
// spells it, with the file and line: "problem.pddl:4: unknown object site-bb".
// Two declarations of one kind that differ only in case are refused as well,
// as two that differ only in '-' and '_' always are. A variable must be
// written as its action declares it ("unknown variable ?to-place").

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace dravo {

// How the PDDL reader takes names it does not know.
enum class PddlNames {
  as_specified,  // with the case as written; the type check refuses the rest
  as_pddl,       // as this header says
};

// What a name is used or declared as.
enum class NameUseKind { type, object, predicate, function, action, variable };

struct NameUse {
  NameUseKind kind;
  std::string spelling;
  int line;  // in the text read, from 1
};

struct Declaration {
  std::string name;  // the model's name
  NameUse as;
};

// Types and the names of expressions are looked up apart; a variable only
// among the parameters of its action, which the reader checks itself.
enum class NameSpace { types, expressions, variables };

NameSpace space_of(NameUseKind kind);

// The first use of each name in each name space, by model name.
using NameUses = std::map<std::pair<NameSpace, std::string>, NameUse>;
// Model name in a name space to the declared model name it reads as.
using NameRenames = std::map<std::pair<NameSpace, std::string>, std::string>;
// A line of the text read as "path:line".
using LineLocator = std::function<std::string(int line)>;

// The renames under which every use of a parsed text names a declaration.
// Throws ParserError "<where>: unknown <kind> <spelling>" for the first use,
// by line, that none can name (every use of a variable given here is one that
// its action does not declare), and "<where>: the names <a> and <b> differ
// only in case, which PDDL does not tell apart" for two declarations of one
// kind.
NameRenames renames_for_uses(const NameUses& uses, const std::vector<Declaration>& declarations,
                             const LineLocator& locate);

}  // namespace dravo
