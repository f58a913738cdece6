/*
 * Checks that the invariant culture is current by default, and that a scope sets another one and
 * afterwards brings back the very object that was current before.
 */
#include "platform/core/culture.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

Culture Comma() {
  Culture c;
  c.name = "comma";
  c.decimalSeparator = ",";
  c.groupSeparator = ".";
  return c;
}

TEST(Culture, InvariantIsCurrentByDefault) {
  const Culture& current = CurrentCulture();
  EXPECT_EQ(current.name, "invariant");
  EXPECT_EQ(current.decimalSeparator, ".");
  EXPECT_EQ(current.groupSeparator, ",");
  EXPECT_EQ(&current, &Culture::Invariant());
}

TEST(Culture, ScopedCultureSetsAndRestores) {
  {
    // The argument is a temporary that is gone after this statement, so the scope has to hold the
    // culture itself.
    ScopedCulture scope(Comma());
    EXPECT_EQ(CurrentCulture().name, "comma");
    EXPECT_EQ(CurrentCulture().decimalSeparator, ",");
  }
  EXPECT_EQ(&CurrentCulture(), &Culture::Invariant());
}

TEST(Culture, ReferenceStaysValidAfterAnotherCultureIsSet) {
  ScopedCulture scope(Comma());
  const Culture& held = CurrentCulture();
  {
    Culture other;
    other.name = "other";
    ScopedCulture inner(other);
    EXPECT_EQ(CurrentCulture().name, "other");
  }
  EXPECT_EQ(held.name, "comma");
  // An equal copy would not do: held must still be the current object.
  EXPECT_EQ(&held, &CurrentCulture());
}

}  // namespace
}  // namespace engine
