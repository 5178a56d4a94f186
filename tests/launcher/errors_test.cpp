// The error report's text and caption, and reading integers from the displays.
#include <gtest/gtest.h>

#include "decimal.h"
#include "errors.h"

using corvella::ApplicationTitle;
using corvella::ErrorReportText;
using corvella::LauncherError;
using corvella::StrToInt;

// The last character decides: ')' (0x29) and a blank (0x20) sort below '.' (0x2E) and get nothing,
// while letters and digits sort above it. The final "à" ends in byte 0xA0 in UTF-8, negative where
// char is signed, so a signed comparison would fail that case.
TEST(ErrorReport, FullStopIsAddedOnlyAfterCharactersAboveTheFullStop) {
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"Cannot open file /a/corvella/morlavin_0001.lim", "Cannot open file /a/corvella/morlavin_0001.lim."},
      {"Stream write error", "Stream write error."},
      {"Done.", "Done."},
      {"(see log)", "(see log)"},
      {"ends in a blank ", "ends in a blank "},
      {"file 42", "file 42."},
      {"Cannot open file /home/lucía/città", "Cannot open file /home/lucía/città."},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorReportText(c.message), c.shown) << c.message;
}

TEST(ErrorReport, CaptionIsTheExecutableNameUpToItsFirstDot) {
  EXPECT_EQ(ApplicationTitle("/opt/rebus/corvella.exe"), "corvella");
  // A name all in capitals comes back with only its first letter large; a lower-case name stays as
  // it is.
  EXPECT_EQ(ApplicationTitle("/opt/rebus/CORVELLA.EXE"), "Corvella");
  EXPECT_EQ(ApplicationTitle("/opt/rebus/corvella.tar.exe"), "corvella");
  EXPECT_EQ(ApplicationTitle("/usr/bin/avvia"), "avvia");
}

TEST(StrToInt, ReadsSignedDecimalsAndRefusesAnythingElse) {
  EXPECT_EQ(StrToInt("57"), 57);
  EXPECT_EQ(StrToInt("-1"), -1);
  EXPECT_EQ(StrToInt("0042"), 42);
  EXPECT_EQ(StrToInt("+7"), 7);
  // "99999999999" is all digits but exceeds a 32-bit int, so overflow must be refused too, with
  // the same message.
  for (const char* bad : {"", "0-500", "12a", " 1", "+", "-", "+-1", "99999999999"}) {
    try {
      StrToInt(bad);
      // Reached only if nothing was thrown; it records the failure and lets the remaining strings
      // run.
      ADD_FAILURE() << "accepted '" << bad << "'";
    } catch (const LauncherError& error) {
      EXPECT_EQ(std::string(error.what()), "'" + std::string(bad) + "' is not a valid integer value");
    }
  }
}
