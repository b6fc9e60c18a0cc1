#pragma once

// The library's exception family. Every failure inside the library is thrown as
// a DravoError subclass whose text is "<ClassName>: <message>" followed by every
// value streamed into the error at the throw site:
//
//   throw InternalError("Found an unknown node: ") << print_expression(e);

#include <exception>
#include <sstream>
#include <string>

namespace dravo {

class DravoError : public std::exception {
 public:
  DravoError(const DravoError& other);
  ~DravoError() override;

  // Whole text, class-name prefix included. The pointer stays valid until the
  // next call of what() or message() on this error.
  const char* what() const noexcept override;
  const std::string& message() const;

 protected:
  DravoError(const std::string& class_name, const std::string& message);

  template <typename T>
  void append(const T& value) {
    stream_ << value;
  }

 private:
  std::ostringstream stream_;
  std::string class_name_;
  mutable std::string text_;
};

// Declares an error class X whose operator<< returns X&, so that a chained throw
// expression still throws (and is caught as) an X.
#define DRAVO_DECLARE_ERROR(X)                                          \
  class X : public DravoError {                                         \
   public:                                                              \
    explicit X(const std::string& message) : DravoError(#X, message) {} \
    template <typename T>                                               \
    X& operator<<(const T& value) {                                     \
      append(value);                                                    \
      return *this;                                                     \
    }                                                                   \
  };

DRAVO_DECLARE_ERROR(InternalError)
DRAVO_DECLARE_ERROR(InvalidParameterError)
DRAVO_DECLARE_ERROR(TypeCheckingError)
DRAVO_DECLARE_ERROR(RedefinitionError)
DRAVO_DECLARE_ERROR(ParserError)
DRAVO_DECLARE_ERROR(UnresolvedSymbolError)
DRAVO_DECLARE_ERROR(GroundingFailedError)
DRAVO_DECLARE_ERROR(UndefinedConstantError)
DRAVO_DECLARE_ERROR(OutOfBoundsValue)
DRAVO_DECLARE_ERROR(TemporalNetworkIsUnsat)
DRAVO_DECLARE_ERROR(SmtSolverError)
DRAVO_DECLARE_ERROR(LtlEncoderError)

}  // namespace dravo
