/*
 * Checks that the number codec reads and writes with a point whatever the process locale. One
 * table of reads and a set of format calls run once under the C locale, and once more after a
 * decimal-comma locale has been taken.
 */
#include "codec/numbers.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/decimal_comma.h"

namespace verbadraft {
namespace {

// Every case holds under the C locale and under a decimal-comma one alike.
void ExpectLocaleFree() {
  // whole is what ParseNumber gives for the entire value. leading and used are the value and the
  // character count LeadingNumber takes from its start, so "2.5x" gives 2.5 and 3, and " 41.5 "
  // uses its leading space but not its trailing one.
  const struct {
    const char* value;
    std::optional<double> whole;
    double leading;
    std::size_t used;
  } reads[] = {
      {"0.7", 0.7, 0.7, 3},
      {" 41.5 ", 41.5, 41.5, 5},
      {"+1.25", 1.25, 1.25, 5},
      {"-2.5e3", -2500, -2500, 6},
      {"2.5x", std::nullopt, 2.5, 3},
      {"0,7", std::nullopt, 0, 1},
      {"", std::nullopt, 0, 0},
      {"abc", std::nullopt, 0, 0},
      {"1e999", std::nullopt, 0, 5},
      {"+-1", std::nullopt, 0, 0},
      {".5", 0.5, 0.5, 2},
  };
  for (const auto& r : reads) {
    SCOPED_TRACE(r.value);
    EXPECT_EQ(ParseNumber(r.value), r.whole);
    // Seeded with 99 so that a call that leaves used untouched cannot pass a row that expects 0.
    std::size_t used = 99;
    EXPECT_EQ(LeadingNumber(r.value, &used), r.leading);
    EXPECT_EQ(used, r.used);
  }
  EXPECT_EQ(FormatFixed(26.04, 1), "26.0");
  // A negative value that rounds to zero is written without a minus sign.
  EXPECT_EQ(FormatFixed(-0.00001, 2), "0.00");
  EXPECT_EQ(FormatTrimmed(0.7, 4), "0.7");
  EXPECT_EQ(FormatTrimmed(0.49913, 4), "0.4991");
  EXPECT_EQ(FormatTrimmed(1, 4), "1");
  EXPECT_EQ(FormatTrimmed(-0.00001, 4), "0");
  EXPECT_EQ(FormatSignificant(12.5, 12), "12.5");
  EXPECT_EQ(FormatSignificant(1e-20, 12), "1e-20");
}

TEST(Numbers, ReadAndWrittenWithAPoint) { ExpectLocaleFree(); }

TEST(Numbers, ReadAndWrittenWithAPointUnderADecimalCommaLocale) {
  testing::DecimalCommaLocale german;
  ASSERT_TRUE(german.taken()) << "no de_DE.UTF-8 locale could be made (Debian's locales package)";
  char shown[16];
  // Proves the locale is really in effect before the same table runs again.
  std::snprintf(shown, sizeof shown, "%.1f", 0.7);
  ASSERT_STREQ(shown, "0,7");  // the C library follows the locale; ours must not
  ExpectLocaleFree();
}

}  // namespace
}  // namespace verbadraft
