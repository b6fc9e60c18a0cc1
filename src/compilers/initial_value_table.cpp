#include "compilers/initial_value_table.hpp"

namespace dravo::model {

namespace {

// A domain whose values' node ids spread over more places per value than
// this is left to hashing: its table of places would be mostly empty.
constexpr std::uint64_t kMaxPlacesPerValue = 16;

}  // namespace

InitialValueTable::InitialValueTable(const std::vector<const std::vector<Node*>*>& domains,
                                     std::uint64_t max_flat) {
  if (fill_places(domains, max_flat)) {
    domains_ = domains;
  } else {
    places_.clear();
    strides_.clear();
    flat_.clear();
  }
}

bool InitialValueTable::fill_places(const std::vector<const std::vector<Node*>*>& domains,
                                    std::uint64_t max_flat) {
  std::uint64_t stride = 1;
  places_.resize(domains.size());
  for (std::size_t p = 0; p < domains.size(); ++p) {
    const std::vector<Node*>* values = domains[p];
    if (values == nullptr || values->empty() || values->size() > max_flat / stride) return false;
    auto [low, high] = std::minmax_element(values->begin(), values->end(),
                                           [](Node* a, Node* b) { return a->id < b->id; });
    const std::uint64_t spread = (*high)->id - (*low)->id + 1;
    if (spread / kMaxPlacesPerValue > values->size()) return false;
    places_[p].lowest = (*low)->id;
    places_[p].by_id.assign(spread, kNoPlace);
    for (std::size_t i = 0; i < values->size(); ++i) {
      std::uint64_t& place = places_[p].by_id[(*values)[i]->id - places_[p].lowest];
      if (place != kNoPlace) return false;  // a value listed twice
      place = i * stride;
    }
    strides_.push_back(stride);
    stride *= values->size();
  }
  flat_.resize(stride);
  return true;
}

}  // namespace dravo::model
