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

// 1000 keys of 0..9 in no order (a fixed linear congruential sequence).
std::vector<int> many_keys() {
  std::vector<int> keys;
  unsigned state = 12345;
  for (int i = 0; i < 1000; ++i) {
    state = state * 1103515245u + 12345u;
    keys.push_back(static_cast<int>((state >> 16) % 10));
  }
  return keys;
}

TEST(StableSortByPlace, OrdersAsStableSortDoes) {
  const std::vector<std::pair<std::string, std::vector<int>>> cases{
      {"empty", {}},
      {"one", {3}},
      {"sorted", {1, 2, 2, 3, 5}},
      {"reversed", {5, 4, 4, 3, 1, 0}},
      {"all tied", {7, 7, 7, 7}},
      {"mixed with ties", {3, 1, 3, 0, 1, 2, 3, 0, 2, 1, 1, 3, 0}},
      // A plan's steps ahead of the problem's timed literals: runs in order.
      {"two runs", {5, 9, 9, 1, 2, 5, 5, 9, 10}},
      {"a few out of order, then a long run", {9, 4, 7, 0, 1, 1, 2, 3, 4, 4, 7, 8, 9, 9}},
      {"odd number of runs", {2, 1, 0, 3, 2, 1, 1}},
      {"many keys, many ties", many_keys()},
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
