/*
 * Checks how the query of a page's address becomes the runner's command line. ArgumentsFromQuery
 * gives back the arguments together with the page's own switches, or nothing and a message in the
 * error string. The tests go through ordinary options, a switch kept from the runner, and queries
 * that are refused.
 */
#include "apps/web/query_options.h"

#include <gtest/gtest.h>

namespace runner::web {
namespace {

using Arguments = std::vector<std::string>;

TEST(ArgumentsFromQuery, TurnsTheAddressIntoTheRunnersCommandLine) {
  struct Case {
    const char* query;
    Arguments arguments;
  };
  // Commas split a value into words for the frame lists, even when escaped as %2C, but stay inside
  // the values of set and safe-area. Only the first = parts name from value, so "Coins=1,5" stays
  // whole, and empty pieces between & signs are dropped.
  const Case cases[] = {
      {"", {}},
      {"?", {}},
      {"?autoplay&levels=3&seed=1&trace",
       {"--autoplay", "--levels", "3", "--seed", "1", "--trace"}},
      {"?tap-at-frame=120,540,960", {"--tap-at-frame", "120", "540", "960"}},
      {"?press-at-frame=10%2C20%2C30&&", {"--press-at-frame", "10", "20", "30"}},
      {"?set=Coins=1,5", {"--set", "Coins=1,5"}},
      {"?set=Name%3Da+b", {"--set", "Name=a b"}},
      {"?safe-area=0,44,0,34", {"--safe-area", "0,44,0,34"}},
      {"?levels=", {"--levels", ""}},
      // Left for the runner's parser to refuse, with its own message.
      {"?no-such-option", {"--no-such-option"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    std::string error;
    auto parsed = ArgumentsFromQuery(c.query, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->arguments, c.arguments);
    EXPECT_FALSE(parsed->switches.unpaced);
  }
}

TEST(ArgumentsFromQuery, TakesOutThePagesOwnSwitches) {
  std::string error;
  auto parsed = ArgumentsFromQuery("?unpaced&autoplay", error);
  ASSERT_TRUE(parsed) << error;
  EXPECT_TRUE(parsed->switches.unpaced);
  // The switch must not reach the runner's arguments as well.
  EXPECT_EQ(parsed->arguments, Arguments{"--autoplay"});
}

TEST(ArgumentsFromQuery, RefusesDesktopOptionsAndBadEscapesWithAMessage) {
  struct Case {
    const char* query;
    const char* message;
  };
  // %64 is an escaped d, so a name is decoded before it is checked against the desktop options.
  const Case cases[] = {
      {"?data-dir=/tmp", "\"data-dir\" is for the desktop runner"},
      {"?content=x", "\"content\" is for the desktop runner"},
      {"?record=f", "\"record\" is for the desktop runner"},
      {"?screenshot=f", "\"screenshot\" is for the desktop runner"},
      {"?watch", "\"watch\" is for the desktop runner"},
      {"?%64ata-dir=/tmp", "\"data-dir\" is for the desktop runner"},
      {"?seed=%zz", "bad escape"},
      {"?seed=%4", "bad escape"},
      {"?=3", "has no name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    std::string error;
    EXPECT_FALSE(ArgumentsFromQuery(c.query, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace runner::web
