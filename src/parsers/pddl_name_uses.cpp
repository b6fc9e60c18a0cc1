#include "parsers/pddl_name_uses.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

#include "core/errors.hpp"
#include "core/shown_text.hpp"

namespace dravo {

namespace {

std::string folded(const std::string& name) {
  std::string text = name;
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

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
  return "name";
}

// Predicates and functions are one kind of declaration: the model has one
// name space of fluents.
NameUseKind declaration_kind(NameUseKind kind) {
  return kind == NameUseKind::function ? NameUseKind::predicate : kind;
}

// The later of two twins, by line, is the one refused.
void refuse_case_twins(const std::vector<Declaration>& declarations, const LineLocator& locate) {
  std::vector<const Declaration*> by_line;
  for (const Declaration& declared : declarations) by_line.push_back(&declared);
  std::stable_sort(by_line.begin(), by_line.end(), [](const Declaration* a, const Declaration* b) {
    return a->as.line < b->as.line;
  });
  std::map<std::pair<NameUseKind, std::string>, const Declaration*> first_of;
  for (const Declaration* twin : by_line) {
    const Declaration& declared = *twin;
    const auto key = std::make_pair(declaration_kind(declared.as.kind), folded(declared.name));
    const auto [entry, added] = first_of.emplace(key, &declared);
    if (added || entry->second->name == declared.name) continue;
    throw ParserError(locate(declared.as.line))
        << ": the names " << shown_text(entry->second->as.spelling) << " and "
        << shown_text(declared.as.spelling)
        << " differ only in case, which PDDL does not tell apart";
  }
}

// The declared names of each name space.
std::map<NameSpace, std::set<std::string>> declared_names(
    const std::vector<Declaration>& declarations) {
  std::map<NameSpace, std::set<std::string>> names{{NameSpace::types, {"object"}}};
  for (const Declaration& declared : declarations) {
    if (declared.as.kind == NameUseKind::action) continue;
    names[space_of(declared.as.kind)].insert(declared.name);
  }
  return names;
}

// The one name of `names` equal to `name` but for case.
std::optional<std::string> one_without_case(const std::set<std::string>& names,
                                            const std::string& name) {
  std::optional<std::string> found;
  const std::string key = folded(name);
  for (const std::string& candidate : names) {
    if (folded(candidate) != key) continue;
    if (found) return std::nullopt;
    found = candidate;
  }
  return found;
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

NameRenames renames_for_uses(const NameUses& uses, const std::vector<Declaration>& declarations,
                             const LineLocator& locate) {
  refuse_case_twins(declarations, locate);
  auto names = declared_names(declarations);
  NameRenames renames;
  const NameUse* first_unknown = nullptr;
  for (const auto& [key, use] : uses) {
    const std::set<std::string>& known = names[key.first];
    if (known.count(key.second) != 0) continue;
    if (auto declared = one_without_case(known, key.second)) {
      renames.emplace(key, *declared);
    } else if (first_unknown == nullptr || use.line < first_unknown->line) {
      first_unknown = &use;
    }
  }
  if (first_unknown != nullptr) {
    throw ParserError(locate(first_unknown->line)) << ": unknown " << word_for(first_unknown->kind)
                                                   << " " << shown_text(first_unknown->spelling);
  }
  return renames;
}

}  // namespace dravo
