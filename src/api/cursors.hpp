#pragma once

// The iteration cursors behind the iterator handles. A cursor walks a
// container that belongs to a library object (a problem's declarations, an
// action's statements, a fluent's parameters) and holds a reference to that
// owner, so the container lives as long as the cursor, also when the caller
// releases every other handle of the owner before it finishes the walk.

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "api/handles.hpp"
#include "model/expression_scope.hpp"

namespace dravo::api {

// Over an ordered map or set, whose iterators stay valid as it grows: the
// end is the container's end when the next element is asked for.
template <typename Container>
class OrderedCursor : public Cursor {
 public:
  OrderedCursor(std::shared_ptr<const void> owner, const Container& container)
      : owner_(std::move(owner)), container_(&container), position_(container.begin()) {}

  // The element at the cursor, which then moves on; null at the end.
  const typename Container::value_type* next() {
    if (position_ == container_->end()) return nullptr;
    return &*position_++;
  }

 private:
  std::shared_ptr<const void> owner_;
  const Container* container_;
  typename Container::const_iterator position_;
};

// Over a vector, by position, so that growth cannot invalidate the cursor.
template <typename Element>
class ListCursor : public Cursor {
 public:
  ListCursor(std::shared_ptr<const void> owner, const std::vector<Element>& list)
      : owner_(std::move(owner)), list_(&list) {}

  const Element* next() {
    if (position_ >= list_->size()) return nullptr;
    return &(*list_)[position_++];
  }

 private:
  std::shared_ptr<const void> owner_;
  const std::vector<Element>* list_;
  std::size_t position_ = 0;
};

template <typename Object>
using NameCursor = OrderedCursor<std::map<std::string, std::shared_ptr<Object>>>;

using ExpressionCursor = OrderedCursor<std::set<Node*, model::ExpressionLt>>;
using ParameterCursor = ListCursor<std::shared_ptr<model::ParameterImpl>>;

}  // namespace dravo::api
