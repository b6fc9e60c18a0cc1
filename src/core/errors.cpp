#include "core/errors.hpp"

namespace dravo {

DravoError::DravoError(const std::string& class_name, const std::string& message)
    : class_name_(class_name) {
  stream_ << class_name << ": " << message;
}

// The copy holds the whole text built so far; the prefix is not written again.
DravoError::DravoError(const DravoError& other)
    : std::exception(other), class_name_(other.class_name_) {
  stream_ << other.message();
}

DravoError::~DravoError() = default;

const char* DravoError::what() const noexcept {
  text_ = stream_.str();
  return text_.c_str();
}

const std::string& DravoError::message() const {
  text_ = stream_.str();
  return text_;
}

}  // namespace dravo
