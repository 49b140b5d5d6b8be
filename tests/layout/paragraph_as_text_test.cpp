// Which paragraph texts are written as single-line texts when fitting narrows them.
#include "layout/paragraph_as_text.h"

#include <gtest/gtest.h>

namespace verbadraft::layout {
namespace {

// Builds the groups of a paragraph text (MTEXT) as `ReviewGroup`s, with `value` as its code 1 and
// the `extra` groups appended after it, so a case can add a background, direction, extrusion or
// extended data at the end of the object.
std::vector<ReviewGroup> Paragraph(std::vector<std::pair<int, std::string>> extra,
                                   std::string value = "Label") {
  std::vector<std::pair<int, std::string>> groups = {
      {0, "MTEXT"}, {5, "2A"},   {100, "AcDbEntity"}, {8, "0"},  {100, "AcDbMText"},   {10, "1.0"},
      {20, "2.0"},  {40, "2.5"}, {41, "100.0"},       {71, "1"}, {1, std::move(value)}};
  // Extra groups follow the value, so `object[10]` is always the code 1 group and anything from
  // index 11 on comes from `extra`.
  groups.insert(groups.end(), extra.begin(), extra.end());
  std::vector<ReviewGroup> out;
  for (auto& [code, v] : groups) {
    ReviewGroup g;
    g.code = code;
    // Right-aligned in three columns, as drawings write group codes. Appending the digits to the
    // padding (not inserting the padding before them) keeps clear of GCC 12's false -Wrestrict.
    const std::string digits = std::to_string(code);
    // Pads to three characters only when shorter: code 5 becomes "  5" and code 41 " 41", while
    // code 1001 stays "1001" with no padding.
    g.code_line = std::string(digits.size() < 3 ? 3 - digits.size() : 0, ' ') + digits;
    g.value = v;
    out.push_back(g);
  }
  return out;
}

TEST(ParagraphAsText, WhatCanBeWrittenAsASingleLine) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, std::string>> extra;
    std::u16string value;
    bool can;
  } cases[] = {
      {"a plain label", {}, u"Gesamtmasse", true},
      {"non-breaking spaces and escapes", {}, u"N\\~\\{1\\}", true},
      {"\\U+ escapes", {}, u"\\U+0414ata", true},
      {"a line break", {}, u"Masse\\Pkg", false},
      {"a colour code", {}, u"\\C1;Masse", false},
      {"a brace group", {}, u"{Masse}", false},
      {"a background fill", {{90, "1"}, {63, "1"}}, u"Masse", false},
      {"top-to-bottom", {{72, "3"}}, u"Masse", false},
      {"dxflib's left to right", {{72, "2"}}, u"Masse", true},
      {"another extrusion", {{210, "0.0"}, {220, "0.0"}, {230, "-1.0"}}, u"Masse", false},
      {"AutoCAD's paragraph data",
       {{1001, "ACAD"}, {1000, "ACAD_MTEXT_COLUMN_INFO_BEGIN"}},
       u"Masse",
       false},
      {"other extended data", {{1001, "APP"}, {1000, "note"}}, u"Masse", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CanWriteAsSingleLine(Paragraph(c.extra), c.value), c.can);
  }
  // A 251-character value makes the object unfit for a single-line text even though the value
  // passed in is just "x".
  EXPECT_FALSE(CanWriteAsSingleLine(Paragraph({}, std::string(251, 'x')), u"x"));
  // The non-breaking space escape comes out as a plain space and the escaped braces as bare
  // braces.
  EXPECT_EQ(SingleLineValue(u"N\\~\\{1\\}\\\\\\U+0414"), u"N {1}\\\\U+0414");
}

// Checks how the MTEXT object is rewritten as TEXT. The 41 group now holds the width factor 0.8 in
// place of the wrapping width. Attachment 71=6 becomes 72=2 and 73=2, the insertion point is
// repeated as the alignment point 11/21, and the extended data stays last.
TEST(ParagraphAsText, KeepsPlaceAttachmentAndExtendedData) {
  auto object = Paragraph({{50, "90.0"}, {71, "6"}, {1001, "APP"}, {1000, "note"}});
  WriteAsSingleLine(object, "Masse", 0.8);
  std::vector<std::pair<int, std::string>> got;
  for (const ReviewGroup& g : object) got.emplace_back(g.code, g.value);
  const std::vector<std::pair<int, std::string>> want = {
      {0, "TEXT"}, {5, "2A"},     {100, "AcDbEntity"}, {8, "0"},     {100, "AcDbText"},
      {10, "1.0"}, {20, "2.0"},   {40, "2.5"},         {1, "Masse"}, {50, "90.0"},
      {41, "0.8"}, {72, "2"},     {11, "1.0"},         {21, "2.0"},  {100, "AcDbText"},
      {73, "2"},   {1001, "APP"}, {1000, "note"}};
  EXPECT_EQ(got, want);
  // Index 10 is the rewritten 41 group: its `code_line` must be re-padded to three columns along
  // with its value.
  EXPECT_EQ(object[10].code_line, " 41");
}

}  // namespace
}  // namespace verbadraft::layout
