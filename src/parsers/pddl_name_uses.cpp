/*
 * Maps the names a parsed PDDL text uses onto its declarations, and reads a spelling that differs
 * only in case from exactly one declaration in its name space as that declaration.
 * renames_for_uses first refuses two declarations of one kind that fold alike but are spelled
 * differently. It then builds, for each name space, the set of declared spellings and a map from
 * folded spelling to model name. Each use is either kept, given a rename, or noted as unknown; the
 * earliest unknown, by line and then by spelling, is thrown with the caller's locator.
 */
#include "parsers/pddl_name_uses.hpp"

#include <algorithm>
#include <cctype>
#include <map>

#include "core/errors.hpp"
#include "core/shown_text.hpp"

namespace dravo {

const char* word_for(NameUseKind kind) {
  switch (kind) {
    case NameUseKind::type:
      return "type";
    case NameUseKind::object:
      return "object";
    case NameUseKind::predicate:
      return "predicate";
    case NameUseKind::function:
      return "function";
    case NameUseKind::action:
      return "action";
    case NameUseKind::variable:
      return "variable";
  }
  // Reached only for a value outside the enumerators.
  return "name";
}

NameUseKind declaration_kind(NameUseKind kind) {
  return kind == NameUseKind::function ? NameUseKind::predicate : kind;
}

namespace {

// The later of two twins, by line, is the one refused.
void refuse_case_twins(const std::vector<Declaration>& declarations, const LineLocator& locate) {
  std::vector<const Declaration*> by_line;
  for (const Declaration& declared : declarations) by_line.push_back(&declared);
  // stable_sort keeps declarations on one line in their given order, so which twin counts as first
  // does not vary.
  std::stable_sort(by_line.begin(), by_line.end(), [](const Declaration* a, const Declaration* b) {
    return a->as.line < b->as.line;
  });
  std::map<std::pair<NameUseKind, std::string>, const Declaration*> first_of;
  for (const Declaration* twin : by_line) {
    const NameUse& declared = twin->as;
    const auto key = std::make_pair(declaration_kind(declared.kind), folded(declared.spelling));
    const auto [entry, added] = first_of.emplace(key, twin);
    // The very same spelling again is no twin and is passed over here.
    if (added || entry->second->as.spelling == declared.spelling) continue;
    throw ParserError(locate(declared.line))
        << ": the names " << shown_text(entry->second->as.spelling) << " and "
        << shown_text(declared.spelling) << " differ only in case, which PDDL does not tell apart";
  }
}

// By line, then by spelling: the uses come in no order.
bool earlier(const NameUse& a, const NameUse& b) {
  // The spelling breaks ties, so two unknowns on one line give the same message whatever order the
  // hash maps yield.
  return a.line != b.line ? a.line < b.line : a.spelling < b.spelling;
}

// The declared names of one name space, by spelling and by folded spelling.
struct KnownNames {
  std::unordered_set<std::string> spellings;
  // The model name of the one declaration of each folded spelling; empty
  // where several share it.
  std::unordered_map<std::string, std::string> by_folded;

  void add(const std::string& spelling, const std::string& name) {
    // A spelling seen before adds nothing; a second, distinct spelling with the same folding
    // empties the entry, so a use that folds to it names neither.
    if (!spellings.insert(spelling).second) return;
    const auto [entry, added] = by_folded.emplace(folded(spelling), name);
    if (!added) entry->second.clear();
  }
};

std::array<KnownNames, kNameSpaces> known_names(const std::vector<Declaration>& declarations) {
  std::array<KnownNames, kNameSpaces> known;
  // The built-in type object counts as declared without any declaration in the text.
  known[static_cast<std::size_t>(NameSpace::types)].add("object", "object");
  for (const Declaration& declared : declarations) {
    // Actions take no place among the known names.
    if (declared.as.kind == NameUseKind::action) continue;
    known[static_cast<std::size_t>(space_of(declared.as.kind))].add(declared.as.spelling,
                                                                    declared.name);
  }
  return known;
}

}  // namespace

NameSpace space_of(NameUseKind kind) {
  switch (kind) {
    case NameUseKind::type:
      return NameSpace::types;
    case NameUseKind::variable:
      return NameSpace::variables;
    default:
      return NameSpace::expressions;
  }
}

std::string model_name(const std::string& spelling) {
  std::string name = spelling;
  // Only '-' changes and the case stays, so "Site-B" becomes "Site_B".
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

std::string variable_name(const std::string& spelling) {
  // Expects a spelling that starts with '?', whose first character is dropped.
  return "_param_" + model_name(spelling.substr(1));
}

std::string folded(const std::string& name) {
  std::string text = name;
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

NameRenames renames_for_uses(const NameUses& uses, const std::vector<Declaration>& declarations,
                             const std::unordered_set<std::string>& numeric,
                             const LineLocator& locate) {
  refuse_case_twins(declarations, locate);
  const auto known = known_names(declarations);
  NameRenames renames;
  const NameUse* first_unknown = nullptr;
  for (const NameSpace space : {NameSpace::types, NameSpace::expressions, NameSpace::variables}) {
    const KnownNames& names = known[static_cast<std::size_t>(space)];
    for (const auto& [spelling, use] : uses[space]) {
      // An exact spelling needs no rename.
      if (names.spellings.count(spelling) != 0) continue;
      const auto declared = names.by_folded.find(folded(spelling));
      // An emptied entry marks a folding shared by several declarations, and such a use falls
      // through to unknown.
      if (declared != names.by_folded.end() && !declared->second.empty()) {
        renames[space].emplace(spelling, declared->second);
      } else if (first_unknown == nullptr || earlier(use, *first_unknown)) {
        first_unknown = &use;
      }
    }
  }
  if (first_unknown != nullptr) {
    // A use read as a predicate, whose model name was used as a number, is called a function in
    // the message.
    const bool function = first_unknown->kind == NameUseKind::predicate &&
                          numeric.count(model_name(first_unknown->spelling)) != 0;
    throw ParserError(locate(first_unknown->line))
        << ": unknown " << (function ? "function" : word_for(first_unknown->kind)) << " "
        << shown_text(first_unknown->spelling);
  }
  return renames;
}

}  // namespace dravo
