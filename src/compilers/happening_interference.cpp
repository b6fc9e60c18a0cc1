#include "compilers/happening_interference.hpp"

#include <deque>
#include <map>
#include <unordered_map>

namespace dravo {

namespace {

// The happenings that touched one ground fluent lately, by how they touched
// it: their places in the list, oldest first.
using RecentAccesses = std::map<Access, std::deque<std::size_t>>;

// The accesses of the happenings less than the separation before the one
// being checked, by ground fluent.
class SeparationWindow {
 public:
  SeparationWindow(const std::vector<PlacedHappening>& happenings, const rational& separation)
      : happenings_(happenings), separation_(separation) {}

  // The earliest happening before `later` whose access to the same fluent
  // interferes with `access`.
  std::optional<std::size_t> earliest_interfering(std::size_t later, const FluentAccess& access) {
    const auto found = recent_.find(access.reference);
    if (found == recent_.end()) return std::nullopt;
    std::optional<std::size_t> earliest;
    for (auto& [kind, places] : found->second) {
      if (!accesses_interfere(kind, access.access)) continue;
      forget_far(places, later);
      for (std::size_t place : places) {
        if (!compared(place, later)) continue;
        if (!earliest || place < *earliest) earliest = place;
        break;
      }
    }
    return earliest;
  }

  void note(std::size_t place, const FluentAccess& access) {
    recent_[access.reference][access.access].push_back(place);
  }

 private:
  void forget_far(std::deque<std::size_t>& places, std::size_t later) const {
    const rational& now = happenings_[later].time;
    while (!places.empty() && now - happenings_[places.front()].time >= separation_)
      places.pop_front();
  }

  bool compared(std::size_t earlier, std::size_t later) const {
    const PlacedHappening& x = happenings_[earlier];
    const PlacedHappening& y = happenings_[later];
    if (x.step == 0 && y.step == 0) return false;
    return x.step != y.step || x.time == y.time;
  }

  const std::vector<PlacedHappening>& happenings_;
  const rational& separation_;
  std::unordered_map<Node*, RecentAccesses> recent_;
};

}  // namespace

std::optional<Interference> first_interference(const std::vector<PlacedHappening>& happenings,
                                               const rational& separation) {
  SeparationWindow window(happenings, separation);
  for (std::size_t later = 0; later < happenings.size(); ++later) {
    const std::vector<FluentAccess>& accesses = happenings[later].happening.accesses;
    std::optional<Interference> first;
    for (const FluentAccess& access : accesses) {
      const auto earlier = window.earliest_interfering(later, access);
      if (earlier && (!first || *earlier < first->earlier))
        first = Interference{*earlier, later, access.reference};
    }
    if (first) return first;
    for (const FluentAccess& access : accesses) window.note(later, access);
  }
  return std::nullopt;
}

}  // namespace dravo
