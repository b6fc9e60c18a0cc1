// The combinations of a lifted action that its static conditions refuse,
// marked in one pass over the initial values instead of one look-up per
// combination.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "compilers/finite_domains.hpp"
#include "compilers/static_facts.hpp"

namespace dravo::model {

namespace {

// Beyond this many combinations they are tested one by one.
constexpr std::uint64_t kMaxMarkedCombinations = std::uint64_t{1} << 26;
// A domain whose values' node ids spread over more places per value than
// this is left to the look-ups: its table would be mostly empty.
constexpr std::uint64_t kMaxPlacesPerValue = 16;
constexpr std::uint64_t kNoDigit = ~std::uint64_t{0};

// Per finite parameter, by node id from the lowest of its domain's values,
// what each value adds to a combination's index: its place in the domain
// times the parameter's stride.
class Digits {
 public:
  explicit Digits(const ParameterCombinations& combinations)
      : tables(combinations.finite_count()), lowest(combinations.finite_count(), 0) {
    std::uint64_t stride = 1;
    for (std::size_t v = 0; v < tables.size(); ++v) {
      const FiniteDomain& domain = combinations.domain(v);
      usable = usable && fill(tables[v], lowest[v], domain, stride);
      stride *= domain.size();
    }
  }

  bool usable = true;

  // The index of the combination whose application of `args` reads
  // `values`, in `k`; false when there is none. `parts` is scratch space,
  // one entry per finite parameter; unused when `each_once` tells that no
  // parameter is named twice, so no two places need to agree.
  template <class Argument>
  bool combination(const std::vector<Argument>& args, bool each_once, Node* const* values,
                   std::vector<std::uint64_t>& parts, std::uint64_t& k) const {
    if (each_once) {
      k = 0;
      for (std::size_t p = 0; p < args.size(); ++p) {
        const std::uint64_t part = args[p].constant != nullptr
                                       ? (values[p] == args[p].constant ? 0 : kNoDigit)
                                       : part_of(args[p].index, values[p]);
        if (part == kNoDigit) return false;
        k += part;
      }
      return true;
    }
    for (std::uint64_t& part : parts) part = kNoDigit;
    for (std::size_t p = 0; p < args.size(); ++p) {
      if (args[p].constant != nullptr) {
        if (values[p] != args[p].constant) return false;
        continue;
      }
      const std::uint64_t part = part_of(args[p].index, values[p]);
      std::uint64_t& known = parts[args[p].index];
      if (part == kNoDigit || (known != kNoDigit && known != part)) return false;
      known = part;
    }
    k = 0;
    for (std::uint64_t part : parts) k += part;
    return true;
  }

 private:
  // False when the domain's values are not listed, or two share a node.
  static bool fill(std::vector<std::uint64_t>& table, std::uint64_t& lowest,
                   const FiniteDomain& domain, std::uint64_t stride) {
    const std::vector<Node*>* values = domain.listed_values();
    if (values == nullptr || values->empty()) return false;
    auto [low, high] = std::minmax_element(values->begin(), values->end(),
                                           [](Node* a, Node* b) { return a->id < b->id; });
    lowest = (*low)->id;
    const std::uint64_t spread = (*high)->id - lowest + 1;
    if (spread / kMaxPlacesPerValue > values->size()) return false;
    table.assign(spread, kNoDigit);
    for (std::size_t i = 0; i < values->size(); ++i) {
      std::uint64_t& place = table[(*values)[i]->id - lowest];
      if (place != kNoDigit) return false;
      place = i * stride;
    }
    return true;
  }

  // The combination-index part of `value` as parameter `v`, or kNoDigit.
  std::uint64_t part_of(std::size_t v, const Node* value) const {
    const std::vector<std::uint64_t>& table = tables[v];
    const std::uint64_t at = value->id - lowest[v];  // wraps round below the lowest
    return at < table.size() ? table[at] : kNoDigit;
  }

  std::vector<std::vector<std::uint64_t>> tables;
  std::vector<std::uint64_t> lowest;
};

// How many arguments name each of the `count` finite parameters.
template <class Argument>
std::vector<std::size_t> names(const std::vector<Argument>& args, std::size_t count) {
  std::vector<std::size_t> named(count, 0);
  for (const Argument& arg : args) {
    if (arg.constant == nullptr) ++named[arg.index];
  }
  return named;
}

}  // namespace

std::vector<bool> StaticConditions::ruled_out(const ParameterCombinations& combinations) const {
  std::vector<bool> marks;
  const std::size_t finite_count = combinations.finite_count();
  if (combinations.count() == 0 || combinations.count() > kMaxMarkedCombinations) return marks;
  std::unique_ptr<Digits> digits;
  std::vector<std::uint64_t> parts(finite_count);
  for (const Requirement& requirement : requirements) {
    const std::vector<Argument>& args = requirement.application.args;
    const std::vector<std::size_t> named = names(args, finite_count);
    if (std::find(named.begin(), named.end(), 0) != named.end()) continue;
    const bool each_once = std::all_of(named.begin(), named.end(), [](auto n) { return n == 1; });
    if (marks.empty()) marks.assign(combinations.count(), false);
    if (each_once && mark_by_places(requirement, combinations, marks)) continue;
    if (!digits) digits = std::make_unique<Digits>(combinations);
    if (!digits->usable) return {};
    // An entry's arguments are those of at most one combination: the one
    // that gives each parameter the value at its places, when they agree
    // and the constants match.
    requirement.values->for_each([&](Node* const* key, std::size_t n, const InitialValue& initial) {
      if (!refuses(requirement, initial.value) || n != args.size()) return;
      std::uint64_t k = 0;
      if (digits->combination(args, each_once, key, parts, k)) marks[k] = true;
    });
  }
  return marks;
}

// Combination k gives the parameters the values of the places whose strides
// add up to its flat place: walking the combinations in order (the first
// parameter fastest), each step adds the stride of the digit that goes up
// and takes back those of the digits that wrap round.
bool StaticConditions::mark_by_places(const Requirement& requirement,
                                      const ParameterCombinations& combinations,
                                      std::vector<bool>& marks) {
  const std::vector<Argument>& args = requirement.application.args;
  const InitialValueTable& table = *requirement.values;
  const std::size_t count = combinations.finite_count();
  if (args.size() != count || table.flat_size() == 0) return false;
  std::vector<std::uint64_t> stride(count, 0);
  std::vector<std::uint64_t> size(count);
  for (std::size_t p = 0; p < args.size(); ++p) {
    if (args[p].constant != nullptr) return false;
    const std::vector<Node*>* listed = combinations.domain(args[p].index).listed_values();
    if (listed == nullptr || *listed != *table.domain(p)) return false;
    stride[args[p].index] = table.stride(p);
    size[args[p].index] = listed->size();
  }
  std::vector<std::uint64_t> digit(count, 0);
  std::uint64_t place = 0;
  for (std::uint64_t k = 0; k < combinations.count(); ++k) {
    if (refuses(requirement, table.flat_at(place).value)) marks[k] = true;
    for (std::size_t v = 0; v < count; ++v) {
      if (++digit[v] < size[v]) {
        place += stride[v];
        break;
      }
      place -= stride[v] * (size[v] - 1);
      digit[v] = 0;
    }
  }
  return true;
}

}  // namespace dravo::model
