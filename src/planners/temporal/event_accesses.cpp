/*
 * Builds, for each event, the set of fluent references it touches, the set it changes, and its
 * access list sorted by reference; pairs of events are then tested for interference. interfere
 * first rules a pair out when neither side changes a fluent the other touches, and only then walks
 * both sorted access lists in accesses_clash. Each FluentSet tests its bit masks before any exact
 * search.
 */
#include "planners/temporal/event_accesses.hpp"

#include <algorithm>
#include <functional>

namespace dravo::tp {

FluentSet::FluentSet(std::vector<Node*> made) : references(std::move(made)) {
  // Sorting and deduplicating here is what makes the binary search in contains and the merge walk
  // in shares_exactly valid.
  std::sort(references.begin(), references.end(), std::less<Node*>());
  references.erase(std::unique(references.begin(), references.end()), references.end());
  for (const Node* reference : references) bits |= bit_of(reference);
}

bool FluentSet::contains(Node* reference) const {
  // The bit test can report a match that is not there, since ids 3 and 67 share bit 3, but it
  // never misses one; the binary search settles it.
  return (bits & bit_of(reference)) != 0 &&
         std::binary_search(references.begin(), references.end(), reference, std::less<Node*>());
}

bool FluentSet::shares_exactly(const FluentSet& other) const {
  auto i = references.begin(), j = other.references.begin();
  while (i != references.end() && j != other.references.end()) {
    if (*i == *j) return true;
    // A merge walk over both sorted lists, so the cost is linear in their combined size.
    if (std::less<Node*>()(*i, *j)) {
      ++i;
    } else {
      ++j;
    }
  }
  return false;
}

EventAccesses::EventAccesses(std::vector<std::vector<FluentAccess>> accesses) {
  of.reserve(accesses.size());
  for (auto& listed : accesses) {
    std::vector<Node*> touched, changed;
    for (const FluentAccess& access : listed) {
      touched.push_back(access.reference);
      // Any access other than a read counts as a change.
      if (access.access != Access::read) changed.push_back(access.reference);
    }
    std::sort(listed.begin(), listed.end(), [](const FluentAccess& a, const FluentAccess& b) {
      return std::less<Node*>()(a.reference, b.reference);
    });
    of.push_back({FluentSet(std::move(touched)), FluentSet(std::move(changed)), std::move(listed)});
  }
}

bool EventAccesses::interfere(std::size_t i, std::size_t j, TwoChanges changes) const {
  const Touched& a = of[i];
  const Touched& b = of[j];
  // A shared fluent that neither side writes can never interfere, so the per-access check is
  // skipped.
  if (!a.writes.shares_with(b.fluents) && !b.writes.shares_with(a.fluents)) return false;
  return accesses_clash(a, b, changes);
}

// The rule itself, on the references both touch: both lists are in reference
// order, so one walk meets each shared reference's accesses side by side.
bool EventAccesses::accesses_clash(const Touched& a, const Touched& b, TwoChanges changes) {
  const std::less<Node*> before;
  auto i = a.accesses.begin(), j = b.accesses.begin();
  while (i != a.accesses.end() && j != b.accesses.end()) {
    if (before(i->reference, j->reference)) {
      ++i;
    } else if (before(j->reference, i->reference)) {
      ++j;
    } else {
      // One reference may have several accesses in a list, and every pair from the two groups is
      // tested, so their order within a group does not matter.
      auto i_end = i, j_end = j;
      while (i_end != a.accesses.end() && i_end->reference == i->reference) ++i_end;
      while (j_end != b.accesses.end() && j_end->reference == j->reference) ++j_end;
      for (auto x = i; x != i_end; ++x) {
        for (auto y = j; y != j_end; ++y) {
          if (accesses_interfere(x->access, y->access, changes)) return true;
        }
      }
      i = i_end;
      j = j_end;
    }
  }
  return false;
}

}  // namespace dravo::tp
