// Sizes of finite parameter domains.

#include "compilers/finite_domains.hpp"

#include <limits>

#include "compilers_test_support.hpp"
#include "model/instance.hpp"
#include "model/user_type.hpp"

namespace dravo::testing {
namespace {

using model::domain_size;

// Checks domain_size, which counts the values a parameter's type can take among the given
// instances. A boolean has two, a bounded integer range u - l + 1, and a user type the objects
// typed by it, with objects of its subtypes left out. Unbounded integers, set types and ranges
// whose count overflows 64 bits throw instead.
class DomainSizeTest : public CompilerTest {
 protected:
  std::uint64_t size_of(const std::shared_ptr<model::TypeBase>& type) {
    return domain_size(instances, parameter("p", type));
  }

  std::shared_ptr<model::UserTypeImpl> base = mf.make_user_type("base");
  std::shared_ptr<model::UserTypeImpl> sub = mf.make_user_type("sub");
  std::shared_ptr<model::UserTypeImpl> empty = mf.make_user_type("empty");
  model::InstancesByName instances{{"b1", mf.make_instance("b1", base)},
                                   {"b2", mf.make_instance("b2", base)},
                                   {"s1", mf.make_instance("s1", sub)}};
};

TEST_F(DomainSizeTest, SizesOfEachKind) {
  // sub now derives from base, so size_of(base) shows that s1 is still not counted.
  sub->add_base_type(base);
  EXPECT_EQ(size_of(mf.make_boolean_type()), 2u);
  // Bounds are inclusive: 3 - 1 + 1 = 3.
  EXPECT_EQ(size_of(mf.make_integer_type(integer(1), integer(3))), 3u);
  // Equal rational bounds count one value.
  EXPECT_EQ(size_of(mf.make_rational_type(rational(1, 2), rational(1, 2))), 1u);
  EXPECT_EQ(size_of(base), 2u);  // the object of the subtype does not count
  EXPECT_EQ(size_of(empty), 0u);
  // An empty integer range has no values.
  EXPECT_EQ(size_of(mf.make_integer_type(integer(3), integer(1))), 0u);
}

TEST_F(DomainSizeTest, DomainsThatCannotBeCounted) {
  EXPECT_EQ(error_text([&] { size_of(mf.make_integer_type()); }),
            "InvalidParameterError: No lower bound exists.");
  EXPECT_EQ(error_text([&] { size_of(mf.make_integer_type(integer(0), true)); }),
            "InvalidParameterError: No upper bound exists.");
  auto set = mf.make_set_type(base);
  EXPECT_EQ(error_text([&] { size_of(set); }),
            "InternalError: Found an undefined finite-domain type");
  // u - l + 1 = 2^64 does not fit a 64-bit count.
  auto wide = mf.make_integer_type(integer(0), integer(std::numeric_limits<unsigned long>::max()));
  EXPECT_EQ(error_text([&] { size_of(wide); }),
            "InternalError: Found a finite-domain type too large to be ground: " +
                wide->reference_name());
  auto widest =
      mf.make_integer_type(integer(1), integer(std::numeric_limits<unsigned long>::max()));
  // Starting at 1, the count is max - 1 + 1 = max, which still fits.
  EXPECT_EQ(size_of(widest), std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace dravo::testing
