/*
 * Checks the definitions read from the domain and problem files: there must be a domain and a
 * problem, and every domain reference must name a defined domain, compared without regard to case.
 * Lines are counted through the domain file and then on through the problem file. PddlFileLines
 * maps such a line back to a path and a line within that file.
 */
#include "parsers/pddl_definitions.hpp"

#include <algorithm>
#include <cctype>

#include "core/errors.hpp"
#include "core/shown_text.hpp"

namespace dravo {

namespace {

// Names of different lengths are never equal; letters are compared after tolower.
bool same_pddl_name(const std::string& one, const std::string& other) {
  return std::equal(
      one.begin(), one.end(), other.begin(), other.end(),
      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

[[noreturn]] void refuse_missing(const std::string& path, const char* kind) {
  throw ParserError(path) << ": no PDDL " << kind << " in the file; it needs (define (" << kind
                          << " NAME) ...)";
}

const PddlDefinition* first_of(const std::vector<PddlDefinition>& definitions,
                               PddlDefinitionKind kind) {
  const PddlDefinition* first = nullptr;
  for (const PddlDefinition& definition : definitions) {
    // The definition on the smallest line wins; on equal lines, the earlier one in the vector
    // wins.
    if (definition.kind == kind && (first == nullptr || definition.line < first->line)) {
      first = &definition;
    }
  }
  return first;
}

void check_domain_reference(const PddlDefinition& reference,
                            const std::vector<PddlDefinition>& definitions,
                            const PddlDefinition& domain, const PddlFileLines& files) {
  // A reference may match any domain definition, not only the first.
  const bool named = std::any_of(definitions.begin(), definitions.end(), [&](const auto& defined) {
    return defined.kind == PddlDefinitionKind::domain &&
           same_pddl_name(defined.spelling, reference.spelling);
  });
  if (named) return;
  // The message cites the first domain defined.
  throw ParserError(files.locate(reference.line))
      << ": the problem is for the domain " << shown_text(reference.spelling) << ", but "
      << files.locate(domain.line) << " defines the domain " << shown_text(domain.spelling);
}

}  // namespace

const std::string& PddlFileLines::path_of(int line) const {
  // A line equal to domain_lines still belongs to the domain file.
  return line <= domain_lines ? domain_path : problem_path;
}

std::string PddlFileLines::locate(int line) const {
  const int in_file = line <= domain_lines ? line : line - domain_lines;
  return path_of(line) + ":" + std::to_string(in_file);
}

void check_definitions(const std::vector<PddlDefinition>& definitions, const PddlFileLines& files) {
  const PddlDefinition* domain = first_of(definitions, PddlDefinitionKind::domain);
  // refuse_missing throws, so domain is non-null from here on; the domain is checked before the
  // problem.
  if (domain == nullptr) refuse_missing(files.domain_path, "domain");
  if (first_of(definitions, PddlDefinitionKind::problem) == nullptr) {
    refuse_missing(files.problem_path, "problem");
  }
  for (const PddlDefinition& reference : definitions) {
    if (reference.kind != PddlDefinitionKind::domain_reference) continue;
    check_domain_reference(reference, definitions, *domain, files);
  }
}

}  // namespace dravo
