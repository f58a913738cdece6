// The command line's rule: a text that is no value of the variable, or one
// out of its range, is refused with the reason; anything else is written
// unchanged.
#include "framework/variables/value_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "framework/variables/typed_variables.h"
#include "framework/variables/upgrade_system.h"

namespace {

using namespace MIRN::Systems::Core::ReactiveVariables;

// A last index of 3 means four levels, 0 to 3, so "3" is the highest text accepted. The fixed
// override spares the test from setting up upgrade values.
struct FourLevels : UpgradeSystem {
  std::optional<int> LastLevelIndex() const override { return 3; }
};

// The variables are named because the messages quote their names. The int cases sit on both sides
// of the limit: -2147483648 still fits, 2147483648 is one too many. A number too long for an int
// must be reported as out of range, not as unreadable.
TEST(CommandLineValues, OutOfRangeOrUnreadableTextsAreRefusedWithTheRange) {
  IntVariable coins;
  coins.SetName("Coins");
  FourLevels speed;
  speed.SetName("SpeedUpgrade");
  BoolVariable sound;
  sound.SetName("SoundOn");
  struct Case {
    const Variable* variable;
    const char* text;
    // Empty when the text is accepted, otherwise the whole message, compared word for word.
    std::optional<std::string> problem;
  } cases[] = {
      {&coins, "120", std::nullopt},
      {&coins, "-2147483648", std::nullopt},
      {&coins, "2147483648",
       "\"2147483648\" is out of the range of Coins (-2147483648 to 2147483647)"},
      {&coins, "-99999999999",
       "\"-99999999999\" is out of the range of Coins (-2147483648 to 2147483647)"},
      {&coins, "many", "\"many\" is not a value for Coins"},
      {&speed, "3", std::nullopt},
      {&speed, "999", "\"999\" is out of the range of SpeedUpgrade's levels (0 to 3)"},
      {&speed, "-1", "\"-1\" is out of the range of SpeedUpgrade's levels (0 to 3)"},
      {&speed, "99999999999",
       "\"99999999999\" is out of the range of SpeedUpgrade's levels (0 to 3)"},
      {&speed, "fast", "\"fast\" is not a level of SpeedUpgrade"},
      {&sound, "false", std::nullopt},
      {&sound, "2", "\"2\" is not a value for SoundOn"},
  };
  // The text is printed on failure, since the cases share one expectation.
  for (const Case& c : cases)
    EXPECT_EQ(CommandLineValueProblem(*c.variable, c.text), c.problem) << c.text;
}

}  // namespace
