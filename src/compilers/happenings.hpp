#pragma once

// PDDL 2.1's rule of which happenings interfere, in one place for the SMT
// planner's separation and for the checks of plans against PDDL problems.
//
// A happening is one instant of an applied action (its start, its end, or
// another point of its body), or a timed effect of the problem: the fluents
// its conditions read there and the assignments it makes there. Two
// happenings of different action instances interfere when one changes a
// fluent (an atom or a number) that the other reads or changes, except that
// two additions, or two deletions, of one atom agree. An increase or
// decrease reads the number it changes, so two of them interfere. Over-all
// conditions are no part of a happening: an invariant only has to hold while
// its action runs.
//
// What a statement touches, and at which point, is listed once
// (statement_accesses): the happenings of plans and of the SMT planner and
// the forward planner's events are all read off that listing.

#include <cstddef>
#include <functional>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "compilers/effect.hpp"
#include "expressions/node.hpp"

namespace dravo {

class Environment;

namespace model {
class ActionImpl;
class ExpressionFactory;
class ExpressionFreeVars;
class FluentImpl;
}  // namespace model

// What a happening does to one fluent it touches. An increase or decrease is
// compiled into an assignment that reads its own fluent: an assign.
enum class Access {
  read,
  add,     // an atom made true
  remove,  // an atom made false
  assign,  // any other value given
};

// How two changes of one fluent at one instant are judged: as PDDL 2.1 does
// (two additions, or two deletions, of one atom agree), or every two changes
// interfere, as the forward planner keeps them apart.
enum class TwoChanges { agree_when_alike, always_interfere };

// The rule for a problem: PDDL 2.1's for one read from PDDL, else every two
// changes interfere.
inline TwoChanges two_changes_for(bool read_from_pddl) {
  return read_from_pddl ? TwoChanges::agree_when_alike : TwoChanges::always_interfere;
}

// Whether two accesses to one ground fluent, by happenings of different
// action instances, interfere.
bool accesses_interfere(Access first, Access second,
                        TwoChanges changes = TwoChanges::agree_when_alike);

// One fluent reference a statement touches, and how.
struct FluentAccess {
  Node* reference;
  Access access;
  bool operator==(const FluentAccess& other) const {
    return reference == other.reference && access == other.access;
  }
};

// The fluent references `expression` reads, in the order of their ids, each
// once.
std::vector<Node*> reads_in(model::ExpressionFactory& factory, model::ExpressionFreeVars& free_vars,
                            Node* expression);

// What the statements of one happening touch: an assignment (alone or in a
// conjunction) changes its target and reads its value and arguments; any
// other statement reads its fluent references. Appended to `into`, each
// (reference, access) once.
void list_accesses(model::ExpressionFactory& factory, model::ExpressionFreeVars& free_vars,
                   Node* statement, std::vector<FluentAccess>& into);

// What one statement touches and where: at the point of a statement over a
// point interval, at the start for one without time. A condition over a
// wider interval touches its fluents all along it, at no one point: its
// `point` is null.
struct StatementAccesses {
  Node* point;
  std::vector<FluentAccess> accesses;
};
StatementAccesses statement_accesses(model::ExpressionFactory& factory,
                                     model::ExpressionFreeVars& free_vars, Node* statement);

// How an assignment changes its fluent: the constants true and false add and
// remove an atom, anything else assigns.
Access access_of(model::ExpressionFactory& factory, const Effect& effect);
Access access_of(model::ExpressionFactory& factory, Node* target, Node* value);

// The start anchor or the number 0: the time of the initial state.
bool is_time_zero(model::ExpressionFactory& factory, Node* time);

struct Happening {
  std::shared_ptr<model::ActionImpl> action;  // empty for a timed effect of the problem
  Node* time;                                 // the anchor expression
  // What its statements touch there (statement_accesses), each once.
  std::vector<FluentAccess> accesses;
};

// Two accesses, one by each of two happenings, to one fluent that interfere
// when the two argument lists name one ground fluent.
struct Contact {
  std::shared_ptr<model::FluentImpl> fluent;
  std::vector<Node*> first_arguments;
  std::vector<Node*> second_arguments;
};

// The contacts of two happenings: each pair of their accesses to one fluent
// that interfere, in the order of the first's accesses, then the second's.
// Empty when the two cannot interfere.
std::vector<Contact> contacts_between(model::ExpressionFactory& factory, const Happening& first,
                                      const Happening& second);

// Gathers the happenings of actions and of a problem's timed effects from
// their statements, taken as given (simplify or bind them first).
class HappeningCollector {
 public:
  // `counts` says whether reading a fluent counts: a fluent nothing writes
  // cannot interfere. Every read counts when it is empty.
  using ReadFilter = std::function<bool(const model::FluentImpl&)>;

  HappeningCollector(Environment& env, ReadFilter counts = {});
  ~HappeningCollector();

  // The statements of `action`, each at its point (statement_accesses);
  // conditions over wider intervals are left out.
  void add_action(const std::shared_ptr<model::ActionImpl>& action,
                  const std::vector<Node*>& statements);
  // The timed effects of a problem read from PDDL that are no initial values:
  // its timed initial literals, those at time 0 among them
  // (compilers/start_assignment.hpp).
  void add_timed_effects(const std::vector<Node*>& statements);

  std::vector<Happening>& happenings() { return happenings_; }

 private:
  // The place in `happenings_` of the happening of `owner` at `time`, made
  // when there is none yet.
  std::size_t happening_at(const std::shared_ptr<model::ActionImpl>& owner, Node* time);
  void note(std::size_t at, const std::vector<FluentAccess>& accesses);

  model::ExpressionFactory& factory_;
  std::unique_ptr<model::ExpressionFreeVars> free_vars_;
  ReadFilter counts_;
  std::vector<Happening> happenings_;
  // Indexes of the above, so that a problem's many timed effects cost what
  // they are: the places of the happenings by owner and time, and the
  // accesses each has noted by (place, reference, access). Hashed, as they
  // are only looked up: a tree of thousands of times goes down a dozen nodes
  // scattered in memory for each one.
  using Place = std::pair<const model::ActionImpl*, Node*>;
  using Noted = std::tuple<std::size_t, Node*, Access>;
  struct PlaceHash {
    std::size_t operator()(const Place& place) const;
  };
  struct NotedHash {
    std::size_t operator()(const Noted& noted) const;
  };
  std::unordered_map<Place, std::size_t, PlaceHash> places_;
  std::unordered_set<Noted, NotedHash> noted_;
};

}  // namespace dravo
