/*
 * Turns a paragraph text (MTEXT), held as its list of review groups, into a single-line text
 * (TEXT) when that can be done. CanWriteAsSingleLine checks the object's group codes and its
 * decoded value. SingleLineValue resolves the value's escapes, and WriteAsSingleLine rebuilds the
 * group list in TEXT order. WriteAsSingleLine reads the value group without checking for it, so it
 * relies on CanWriteAsSingleLine having held. CodeLineLike pads each new group's code to the width
 * the drawing already uses.
 */
#include "layout/paragraph_as_text.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <optional>

#include "codec/numbers.h"
#include "layout/fitting.h"

namespace verbadraft::layout {

namespace {

// The groups a plain one-line paragraph text holds of its own.
bool IsParagraphGroup(int code) {
  // CanWriteAsSingleLine refuses any code that is not in this list, in IsEntityGroup or in
  // extended data; subclass markers (100) are checked on their own.
  switch (code) {
    case 1:
    case 7:
    case 10:
    case 20:
    case 30:
    case 11:
    case 21:
    case 31:
    case 40:
    case 41:
    case 42:
    case 43:
    case 44:
    case 46:
    case 50:
    case 71:
    case 72:
    case 73:
    case 210:
    case 220:
    case 230:
      return true;
    default:
      return false;
  }
}

// The groups every entity may hold, kept as they are.
bool IsEntityGroup(int code) {
  switch (code) {
    case 5:
    case 6:
    case 8:
    case 48:
    case 60:
    case 62:
    case 67:
    case 102:
    case 330:
    case 347:
    case 360:
    case 370:
    case 390:
    case 410:
    case 420:
    case 430:
    case 440:
      return true;
    default:
      return false;
  }
}

bool IsExtendedData(int code) { return code >= 1000 && code <= 1071; }

// When LeadingNumber reads no characters, as with an empty value, the fallback is returned, so an
// absent group reads as its default.
double Number(const std::string& value, double otherwise) {
  std::size_t used = 0;
  const double v = LeadingNumber(value, &used);
  return used == 0 ? otherwise : v;
}

// A result with no point or exponent gains ".0", so a whole angle is written as a real number.
std::string Format(double v) {
  std::string s = FormatSignificant(v, 12);
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

}  // namespace

// The code is padded only when the model line is wider than its digits, so model "  8" with code
// 230 gives the bare "230".
std::string CodeLineLike(const std::string& model, int code) {
  std::string digits = std::to_string(code);
  const std::size_t width = model.size();
  return width > digits.size() ? std::string(width - digits.size(), ' ') + digits : digits;
}

bool CanWriteAsSingleLine(const std::vector<ReviewGroup>& object, const std::u16string& value) {
  if (object.empty() || object.front().value != "MTEXT") return false;
  bool has_value = false, has_height = false;
  // Starts at 1 because the first group is the entity's name.
  for (std::size_t i = 1; i < object.size(); ++i) {
    const ReviewGroup& g = object[i];
    if (g.code == 100) {
      if (g.value != "AcDbEntity" && g.value != "AcDbMText") return false;
    } else if (IsParagraphGroup(g.code)) {
      has_value = has_value || g.code == 1;
      has_height = has_height || g.code == 40;
      if (g.code == 220 || g.code == 210) {
        // Only an extrusion along world Z is accepted: 210 and 220 must be 0 and 230 must be 1,
        // and an unreadable value takes the default and passes.
        if (std::abs(Number(g.value, 0)) > 1e-9) return false;
      }
      if (g.code == 230 && std::abs(Number(g.value, 1) - 1) > 1e-9) return false;
      // Top to bottom has no single-line form; dxflib writes 2 where it means left to right.
      if (g.code == 72 && Number(g.value, 1) == 3) return false;
    } else if (!IsEntityGroup(g.code) && !IsExtendedData(g.code)) {
      return false;  // chunks (3), columns, background, an embedded object...
    }
  }
  // Both a value (1) and a height (40) are required, because WriteAsSingleLine writes both without
  // checking.
  if (!has_value || !has_height) return false;
  // CAD programs read a single-line text's value in one group of at most 255 bytes; a value
  // that long is cut into chunks only in a paragraph text.
  for (const ReviewGroup& g : object)
    if (g.code == 1 && g.value.size() > 250) return false;
  // AutoCAD keeps a paragraph's defined height, columns and background in its extended data.
  for (const ReviewGroup& g : object)
    if (g.code == 1000 && g.value.find("MTEXT") != std::string::npos) return false;
  // Each escape consumes the character after it: "A\~B" passes, "\U+00B0" passes, and "\P" or a
  // brace fails.
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char16_t c = value[i];
    if (c == u'{' || c == u'}' || c == u'\r' || c == u'\n' || c == u'^') return false;
    if (c != u'\\') continue;
    // A backslash at the end has nothing to escape.
    if (i + 1 == value.size()) return false;
    const char16_t next = value[i + 1];
    if (next == u'U' || next == u'M') continue;  // "\U+" and "\M+" mean the same in a TEXT
    if (next != u'~' && next != u'\\' && next != u'{' && next != u'}') return false;
    ++i;
  }
  return true;
}

std::u16string SingleLineValue(const std::u16string& paragraph_value) {
  std::u16string out;
  for (std::size_t i = 0; i < paragraph_value.size(); ++i) {
    const char16_t c = paragraph_value[i];
    // A trailing backslash fails the next check and is copied as it is; "A\~B\{x\}" gives "A
    // B{x}".
    if (c == u'\\' && i + 1 < paragraph_value.size()) {
      const char16_t next = paragraph_value[i + 1];
      if (next == u'~') {
        out.push_back(u' ');
        ++i;
        continue;
      }
      if (next == u'\\' || next == u'{' || next == u'}') {
        out.push_back(next);
        ++i;
        continue;
      }
    }
    out.push_back(c);
  }
  return out;
}

void WriteAsSingleLine(std::vector<ReviewGroup>& object, const std::string& value,
                       double width_factor) {
  // Groups before the AcDbMText marker go to head and the others to entity_after, so each keeps
  // its side of the new AcDbText marker; extended data is moved to the end.
  std::vector<ReviewGroup> head, entity_after, extended;
  std::optional<ReviewGroup> value_group;
  // The point defaults to the origin, so groups 10 and 20 are always written.
  std::string x = "0.0", y = "0.0", z, height, style, rotation;
  std::string dx, dy;
  std::string extrusion[3];
  bool markers = false, after_marker = false;
  int attachment = 1;
  std::string code_line = object.front().code_line;
  for (std::size_t i = 1; i < object.size(); ++i) {
    const ReviewGroup& g = object[i];
    // The paragraph's marker is dropped and AcDbText is written in its place.
    if (g.code == 100 && g.value == "AcDbMText") {
      markers = true;
      after_marker = true;
      continue;
    }
    if (g.code == 100) markers = true;
    if (IsExtendedData(g.code)) {
      extended.push_back(g);
      continue;
    }
    if (!IsParagraphGroup(g.code)) {
      (after_marker ? entity_after : head).push_back(g);
      continue;
    }
    switch (g.code) {
      case 1:
        value_group = g;
        break;
      case 7:
        style = g.value;
        break;
      case 10:
        x = g.value;
        break;
      case 20:
        y = g.value;
        break;
      case 30:
        z = g.value;
        break;
      case 11:
        dx = g.value;
        break;
      case 21:
        dy = g.value;
        break;
      case 40:
        height = g.value;
        break;
      case 50:
        rotation = g.value;
        break;
      case 71:
        attachment = static_cast<int>(Number(g.value, 1));
        break;
      case 210:
      case 220:
      case 230:
        // 210, 220 and 230 map to indexes 0, 1 and 2.
        extrusion[(g.code - 210) / 10] = g.value;
        break;
      default:
        break;  // wrapping width, spacing and measured sizes: a single line has none
    }
  }
  // The direction vector, where the paragraph has one, says its rotation.
  if (!dx.empty() || !dy.empty()) {
    // A missing dx reads as 1: with dx 0 and dy 1 the angle is 90, written "90.0".
    const double angle = std::atan2(Number(dy, 0), Number(dx, 1)) * 180 / std::numbers::pi;
    rotation = std::abs(angle) < 1e-12 ? std::string() : Format(angle);
  }
  // Attachment 5 (middle center) gives horizontal 1 and vertical 2; attachment 9 gives 2 and 1.
  if (attachment < 1 || attachment > 9) attachment = 1;
  const int horizontal = (attachment - 1) % 3;    // left, center, right
  const int vertical = 3 - (attachment - 1) / 3;  // top 3, middle 2, bottom 1
  std::vector<ReviewGroup> out;
  auto add = [&](int code, std::string v) {
    ReviewGroup g;
    g.code = code;
    g.code_line = CodeLineLike(code_line, code);
    g.value = std::move(v);
    out.push_back(std::move(g));
  };
  ReviewGroup name = object.front();
  name.value = "TEXT";
  out.push_back(name);
  out.insert(out.end(), head.begin(), head.end());
  if (markers) add(100, "AcDbText");
  out.insert(out.end(), entity_after.begin(), entity_after.end());
  add(10, x);
  add(20, y);
  if (!z.empty()) add(30, z);
  add(40, height);
  // This relies on CanWriteAsSingleLine having required group 1.
  ReviewGroup text = *value_group;  // keeps the identifier its translation came with
  text.value = value;
  out.push_back(text);
  if (!rotation.empty() && std::abs(Number(rotation, 0)) > 1e-12) add(50, rotation);
  // The width factor is always written, because it is what narrows the translation.
  add(41, FormatFactor(width_factor));
  if (!style.empty()) add(7, style);
  // Left is TEXT's default, so 72 is left out when it is 0.
  if (horizontal != 0) add(72, std::to_string(horizontal));
  // The alignment point repeats the insertion point, so aligned and left texts stand at the same
  // place.
  add(11, x);
  add(21, y);
  if (!z.empty()) add(31, z);
  if (!extrusion[0].empty()) {
    add(210, extrusion[0]);
    add(220, extrusion[1].empty() ? "0.0" : extrusion[1]);
    add(230, extrusion[2].empty() ? "1.0" : extrusion[2]);
  }
  // A TEXT repeats its subclass marker before its vertical alignment (73).
  if (markers) add(100, "AcDbText");
  add(73, std::to_string(vertical));
  out.insert(out.end(), extended.begin(), extended.end());
  object = std::move(out);
}

}  // namespace verbadraft::layout
