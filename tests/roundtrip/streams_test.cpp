#include "roundtrip/streams.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/files.h"

namespace verbadraft {
namespace {

using testing::TempDir;
using testing::WriteBytes;

std::vector<std::string> ReadAll(const std::string& path) {
  ByteLineReader in(path);
  std::vector<std::string> lines;
  std::string_view line;
  while (in.Next(line)) lines.emplace_back(line);
  return lines;
}

TEST(ByteLineReader, EndsLinesAtLfOrCrLfButNotAtALoneCr) {
  TempDir dir;
  WriteBytes(dir / "a.dxf", "one\r\ntwo\nthr\ree\r\n\r\nlast");
  EXPECT_EQ(ReadAll(dir / "a.dxf"),
            (std::vector<std::string>{"one", "two", "thr\ree", "", "last"}));
}

TEST(ByteLineReader, ReadsALineLongerThanItsBuffer) {
  TempDir dir;
  std::string big(10 * 1024 * 1024, 'x');
  WriteBytes(dir / "a.dxf", "a\r\n" + big + "\r\nb\r\n");
  auto lines = ReadAll(dir / "a.dxf");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], big);
  EXPECT_EQ(lines[2], "b");
}

// The search finds whole lines only, wherever the buffer's refills cut the file, and keeps the
// line numbers.
TEST(ByteLineReader, SkipsToTheNextLineThatReadsAText) {
  TempDir dir;
  // Lines that hold the text but read otherwise, then the line, then the last line without its
  // line end; a filler longer than the buffer puts them past a refill.
  const std::string filler(3 * 1024 * 1024 + 5, 'x');
  for (const std::string& eol : {std::string("\r\n"), std::string("\n")}) {
    SCOPED_TRACE(eol.size());
    WriteBytes(dir / "a.dxf", filler + eol + "XOBJECTS" + eol + "OBJECTSX" + eol + "OBJECTS\r" +
                                  eol + "OBJECTS" + eol + "  0" + eol + "OBJECTS");
    ByteLineReader in(dir / "a.dxf");
    std::string_view line;
    // "OBJECTS\r" before a CR LF keeps its lone CR, and reads otherwise.
    const bool crlf = eol.size() == 2;
    ASSERT_TRUE(in.SkipToLine("OBJECTS"));
    ASSERT_TRUE(in.Next(line));
    EXPECT_EQ(line, "OBJECTS");
    EXPECT_EQ(in.line_number(), crlf ? 5u : 4u);
    if (!crlf) {
      ASSERT_TRUE(in.SkipToLine("OBJECTS"));
      ASSERT_TRUE(in.Next(line));
      EXPECT_EQ(in.line_number(), 5u);
    }
    ASSERT_TRUE(in.Next(line));
    EXPECT_EQ(line, "  0");
    ASSERT_TRUE(in.SkipToLine("OBJECTS"));
    ASSERT_TRUE(in.Next(line));
    EXPECT_EQ(line, "OBJECTS");
    EXPECT_EQ(in.line_number(), 7u);
    EXPECT_FALSE(in.SkipToLine("OBJECTS"));
    EXPECT_FALSE(in.Next(line));
  }
}

TEST(Utf16LineReader, SkipsTheByteOrderMarkAndAcceptsBothLineEnds) {
  TempDir dir;
  testing::WriteUtf16(dir / "t.txt", "##000001##\r\nCafé\nlast");
  Utf16LineReader in(dir / "t.txt");
  std::u16string_view line;
  std::vector<std::u16string> lines;
  while (in.Next(line)) lines.emplace_back(line);
  EXPECT_EQ(lines, (std::vector<std::u16string>{u"##000001##", u"Café", u"last"}));
  EXPECT_TRUE(in.AtEnd());
}

// The line feed is found by its byte 0A: characters that hold that byte (U+040A, U+0A0A, U+0A00)
// end no line, in either byte order.
TEST(Utf16LineReader, CharactersHoldingTheByteOfALineFeedEndNoLine) {
  TempDir dir;
  const std::u16string text = u"\u040A\u0A0A\u0A00x\r\n\u0A0A\n\u040A";
  std::string little = "\xFF\xFE", big = "\xFE\xFF";
  for (char16_t c : text) {
    little += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    big += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
  }
  for (const auto& [bytes, order] : {std::pair{little, Utf16LineReader::ByteOrder::kLittleEndian},
                                     std::pair{big, Utf16LineReader::ByteOrder::kBigEndian}}) {
    WriteBytes(dir / "t.txt", bytes);
    Utf16LineReader in(dir / "t.txt", order);
    std::u16string_view line;
    std::vector<std::u16string> lines;
    while (in.Next(line)) lines.emplace_back(line);
    EXPECT_EQ(lines, (std::vector<std::u16string>{u"\u040A\u0A0A\u0A00x", u"\u0A0A", u"\u040A"}));
  }
}

TEST(Utf16Writer, WritesTheByteOrderMarkAndLittleEndianUnits) {
  TempDir dir;
  Utf16Writer w(dir / "o.txt");
  w.WriteLine(u"Aж");
  w.Close();
  EXPECT_EQ(testing::ReadBytes(dir / "o.txt"), std::string("\xFF\xFE"
                                                           "A\0\x36\x04\r\0\n\0",
                                                           10));
}

}  // namespace
}  // namespace verbadraft
