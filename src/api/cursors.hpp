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

// Over a scope's statements, which are kept in an array in node order: the
// cursor resumes after the statement it gave last, so that a statement added
// meanwhile is seen exactly when it comes later in that order.
class ExpressionCursor : public Cursor {
 public:
  ExpressionCursor(std::shared_ptr<const void> owner, const model::StatementSet& statements)
      : owner_(std::move(owner)), statements_(&statements) {}

  // Points into the array: valid until the next statement is added.
  Node* const* next() {
    auto position = started_ ? statements_->upper_bound(last_) : statements_->begin();
    if (position == statements_->end()) return nullptr;
    started_ = true;
    last_ = *position;
    return &*position;
  }

 private:
  std::shared_ptr<const void> owner_;
  const model::StatementSet* statements_;
  bool started_ = false;
  Node* last_ = nullptr;  // the node, not its place, which moves as the array grows
};

template <typename Object>
using NameCursor = OrderedCursor<std::map<std::string, std::shared_ptr<Object>>>;

using ParameterCursor = ListCursor<std::shared_ptr<model::ParameterImpl>>;

}  // namespace dravo::api
