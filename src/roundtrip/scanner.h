// The reading of a drawing that extraction and counting share: the header scan, the refusal of
// files that are no text drawing, and the main scan that finds the extractable values, joins
// paragraph-text chunks and cuts each value into text segments.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "codec/codepage.h"
#include "roundtrip/host.h"

namespace verbadraft {

class ByteLineReader;
class Utf16LineReader;

struct DrawingHeader {
  int version = 0;                       // from $ACADVER, 0 when the drawing has none
  std::shared_ptr<const CodePage> ansi;  // from $DWGCODEPAGE, Windows-1252 when absent
};

// The version scan, reading on to $DWGCODEPAGE or the end of the HEADER section (at most to the
// drawing's end, 0/EOF, when there is no version to find). Throws Error
// for a version that is no number or a drawing that ends right after "$ACADVER".
DrawingHeader ScanHeader(ByteLineReader& in);
DrawingHeader ScanHeader(Utf16LineReader& in);
// The number a $ACADVER value stands for ("AC1018" gives 1018; "AC2.10", of the AutoCAD 2
// era, gives 2). Throws Error for anything else.
int ParseVersion(std::u16string_view value);

// A group-code line as a number, whatever its padding ("1", "  1"); -1 when it is none.
int GroupCode(std::string_view line);
// The same for a line of a trans2 file.
int GroupCode(std::u16string_view line);

// Throws Error when the file is missing, empty, a binary DXF, a DWG or any other binary file, or
// when its first lines are no group-code structure (lone-CR line ends among them).
void RefuseNonTextDrawing(const std::string& path);

// What may follow a drawing's EOF group and pass through unchanged (an end-of-file byte 0x1A and
// a line end, say), in bytes; a larger tail is left out.
inline constexpr std::size_t kTailAfterEof = 4096;

// The identifier token of a segment, "##000001##". Throws Error past 999999.
std::u16string IdentifierToken(std::uint32_t id);

// Where a text field's value stands in a paragraph text or its template line.
struct FieldSpan {
  std::size_t start = 0, size = 0;
};

// Where an extracted value stands in the drawing, as its object's group codes give it; empty
// where the object has none.
struct ValueContext {
  std::u16string object;          // the object's name (code 0): TEXT, MTEXT, ATTRIB...
  std::u16string handle;          // code 5
  std::u16string layer;           // code 8
  std::u16string name;            // code 2: an attribute's tag, a dimension's block...
  std::u16string block;           // the block whose definition holds the object (BLOCKS section)
  std::u16string insert;          // for an attribute, the block its INSERT places; for a
                                  // multileader, the block of its block content
  std::u16string layout;          // code 410
  bool paper_space = false;       // code 67 is 1
  std::u16string x, y, z;         // the object's first code-10, 20 and 30 values
  int row = 0, column = 0;        // a table cell's, from 1; 0 elsewhere
  std::u16string table;           // for a text of a table's drawn copy that shows a cell, the table
  std::vector<FieldSpan> fields;  // where text fields' values stand in the template line
};

// Receives what the main scan finds, in drawing order.
class ScanSink {
 public:
  virtual ~ScanSink() = default;
  // Whether the trans2 lines are wanted (counting skips their decoding).
  virtual bool WantsTrans2() const { return true; }
  // One line of the trans2 file, line n for line n of the drawing.
  virtual void Trans2Line(std::u16string_view line) = 0;
  // Several lines of the trans2 file at once, each ended by CR LF (the scan hands on most lines
  // so, decoded in blocks). By default each goes to Trans2Line.
  virtual void Trans2Lines(std::u16string_view lines);
  // A text segment: its identifier, the coordinates suffix and its text line.
  virtual void Segment(std::uint32_t id, std::u16string_view suffix, std::u16string_view text) = 0;
  // The drawing ends (0/EOF) on line eof_line and more than a few bytes follow; they are left
  // out of the scan. bytes is 0 when their number cannot be told.
  virtual void TailLeftOut(std::uint64_t /*eof_line*/, std::uint64_t /*bytes*/) {}
  // Whether Value is wanted (it costs the decoding of the context).
  virtual bool WantsValues() const { return false; }
  // An extracted value, after its segments (when its object ends): its template line and where
  // it stands.
  virtual void Value(std::u16string_view /*template_line*/, const ValueContext& /*context*/) {}
};

// The main scan over one drawing. Group codes are taken at the group-code positions of the tag
// stream (every other line from the first), whatever their padding; markers on value lines. No
// value of the HEADER section is extracted; the scan ends with the group 0/EOF and the few bytes
// that may follow it.
void MainScan(ByteLineReader& in, const DrawingHeader& header, Host& host, ScanSink& sink);

}  // namespace verbadraft
