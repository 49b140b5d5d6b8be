// The font catalog's bounds: a drawing that names thousands of fonts costs neither a search nor a
// face for each, and every name is still measured.
#include "layout/fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace verbadraft::layout {
namespace {

TEST(FontCatalog, NamesPastTheCapShareOneStandInAndKnownNamesKeepTheirFonts) {
  FontCatalog fonts(std::vector<std::string>{});
  Font& dejavu = fonts.StyleFont("DejaVuSans.ttf");
  Font& first_missing = fonts.StyleFont("nosuch0.ttf");
  for (std::size_t i = 1; i < FontCatalog::kMaxFonts; ++i)
    fonts.Family("No Such Family " + std::to_string(i));
  Font& past = fonts.StyleFont("nosuch-past.ttf");
  // Past the cap, file and family names alike are not looked for: one font measures them all.
  EXPECT_EQ(&past, &fonts.Family("Another Family"));
  EXPECT_EQ(past.kind(), Font::Kind::kStandIn);
  EXPECT_EQ(past.Describe(), "fonts past the first 256 the drawing names (measured as " +
                                 first_missing.used() + ")");
  EXPECT_DOUBLE_EQ(past.Advance(U'W'), first_missing.Advance(U'W'));
  // Names found before the cap keep their own fonts.
  EXPECT_EQ(&fonts.StyleFont("DejaVuSans.ttf"), &dejavu);
  EXPECT_EQ(dejavu.kind(), Font::Kind::kOutline);
  EXPECT_EQ(fonts.StyleFont("nosuch0.ttf").Describe(),
            "nosuch0.ttf (not on this machine, measured as " + first_missing.used() + ")");
}

}  // namespace
}  // namespace verbadraft::layout
