// Stable sorting through places: the order std::stable_sort gives, ties in
// the order they came, for items that can only be moved as well.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/stable_sort_by_place.hpp"

namespace dravo {
namespace {

struct Item {
  int key;
  int arrival;  // tells ties apart after sorting
};

bool by_key(const Item& a, const Item& b) {
  return a.key < b.key;
}

std::vector<std::pair<int, int>> listed(const std::vector<Item>& items) {
  std::vector<std::pair<int, int>> pairs;
  for (const Item& item : items) pairs.emplace_back(item.key, item.arrival);
  return pairs;
}

TEST(StableSortByPlace, OrdersAsStableSortDoes) {
  const std::vector<std::pair<std::string, std::vector<int>>> cases{
      {"empty", {}},
      {"one", {3}},
      {"sorted", {1, 2, 2, 3, 5}},
      {"reversed", {5, 4, 4, 3, 1, 0}},
      {"all tied", {7, 7, 7, 7}},
      {"mixed with ties", {3, 1, 3, 0, 1, 2, 3, 0, 2, 1, 1, 3, 0}},
  };
  for (const auto& [name, keys] : cases) {
    std::vector<Item> items;
    for (int key : keys) items.push_back({key, static_cast<int>(items.size())});
    std::vector<Item> expected = items;
    std::stable_sort(expected.begin(), expected.end(), by_key);
    stable_sort_by_place(items, by_key);
    EXPECT_EQ(listed(items), listed(expected)) << name;
  }
}

TEST(StableSortByPlace, MovesItemsThatCannotBeCopied) {
  std::vector<std::unique_ptr<Item>> items;
  for (int key : {2, 0, 2, 1, 0}) {
    items.push_back(std::make_unique<Item>(Item{key, static_cast<int>(items.size())}));
  }
  stable_sort_by_place(items, [](const std::unique_ptr<Item>& a, const std::unique_ptr<Item>& b) {
    return a->key < b->key;
  });
  std::vector<std::pair<int, int>> order;
  for (const auto& item : items) order.emplace_back(item->key, item->arrival);
  EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{0, 1}, {0, 4}, {1, 3}, {2, 0}, {2, 2}}));
}

}  // namespace
}  // namespace dravo
