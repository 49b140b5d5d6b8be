#include "xliff/reader.h"

#include <libxml/xmlreader.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "codec/error.h"
#include "codec/utf8.h"
#include "roundtrip/streams.h"
#include "roundtrip/unit_check.h"
#include "xliff/xliff.h"

namespace verbadraft::xliff {

namespace {

std::string_view View(const xmlChar* s) {
  return s == nullptr ? std::string_view() : reinterpret_cast<const char*>(s);
}

// What an error message quotes of a value from the file: at most 200 characters.
std::string Quoted(std::u16string_view value) {
  constexpr std::size_t kMax = 200;
  std::size_t n = std::min(value.size(), kMax);
  if (n < value.size() && value[n - 1] >= 0xD800 && value[n - 1] <= 0xDBFF) --n;
  std::string quoted = "\"";
  utf8::EncodeAppend(value.substr(0, n), quoted);
  quoted += n < value.size() ? "...\"" : "\"";
  return quoted;
}

std::string Quoted(std::string_view utf8_value) { return Quoted(utf8::Decode(utf8_value)); }

// The inline elements of a unit's part as a comparable list: the order of codes is the
// translator's to change, their number and text are not.
std::vector<std::pair<int, std::u16string>> Codes(const std::vector<Inline>& part) {
  std::vector<std::pair<int, std::u16string>> codes;
  for (const Inline& e : part)
    if (e.kind != Inline::kText) codes.emplace_back(e.kind, e.text);
  std::sort(codes.begin(), codes.end());
  return codes;
}

// Whether the file holds the end tag of an XLIFF root element ("</xliff>", or one with a
// prefix); a file cut short does not.
bool ClosesRoot(const std::string& path) {
  std::FILE* f = OpenFile(path, "rb");
  if (f == nullptr) return true;
  std::string carry, chunk(1 << 16, '\0');
  bool found = false;
  while (!found) {
    const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), f);
    if (n == 0) break;
    carry.append(chunk.data(), n);
    found =
        carry.find("</xliff") != std::string::npos || carry.find(":xliff>") != std::string::npos;
    if (carry.size() > 8) carry.erase(0, carry.size() - 8);
  }
  std::fclose(f);
  return found;
}

}  // namespace

bool ParseUnitId(std::u16string_view id, std::uint32_t& value, int& paragraph) {
  // "12" for a whole value, "12.3" for its third paragraph with text.
  const std::size_t dot = id.find(u'.');
  auto number = [](std::u16string_view digits, std::size_t max, std::uint32_t& n) {
    n = 0;
    if (digits.empty() || digits.size() > max) return false;
    for (char16_t c : digits) {
      if (c < u'0' || c > u'9') return false;
      n = n * 10 + (c - u'0');
    }
    return n != 0;
  };
  std::uint32_t p = 0;
  if (!number(id.substr(0, dot), 6, value)) return false;
  if (dot != std::u16string_view::npos && !number(id.substr(dot + 1), 6, p)) return false;
  paragraph = static_cast<int>(p);
  return true;
}

std::vector<UnitPiece> PiecesOf(const std::vector<Inline>& part) {
  std::vector<UnitPiece> pieces;
  for (const Inline& e : part) {
    if (e.kind == Inline::kText) {
      pieces.push_back({false, e.text});
    } else if (char16_t c = e.kind == Inline::kPh ? CarriedCharacter(e.text) : 0; c != 0) {
      pieces.push_back({false, std::u16string(1, c)});
    } else if (e.kind != Inline::kOther) {
      pieces.push_back({true, CodeFromXml(e.text)});
    }
  }
  return pieces;
}

TranslationUnit Resolve(const UnitContent& unit) {
  TranslationUnit t;
  t.id = unit.id;
  t.paragraph = unit.paragraph;
  t.line = unit.line;
  t.handle = unit.handle;
  const bool emptied = unit.has_target && unit.target.empty() && unit.target_done;
  t.untranslated = !unit.has_target || (unit.target.empty() && !emptied);
  t.translatable = HasLetter(unit.source);
  t.source = PiecesOf(unit.source);
  if (emptied) {
    for (const UnitPiece& p : t.source)
      if (p.code && !IsTextCode(p.text)) t.pieces.push_back(p);
  } else if (!t.untranslated) {
    t.codes_changed = Codes(unit.source) != Codes(unit.target);
    t.identical = unit.source == unit.target;
    t.pieces = PiecesOf(unit.target);
  } else {
    t.pieces = t.source;
  }
  t.foreign = t.untranslated ? unit.foreign_in_source : unit.foreign_in_target;
  t.spelling = unit.spelling;
  return t;
}

// The parser's first error becomes the reader's message. libxml2 tells a byte that the declared
// encoding cannot read outside any parser context, or only prints it: while the reader lives,
// those errors come here as well (not to standard error). The error type is const in newer
// libxml2, hence the template.
struct ReaderErrors {
  template <typename XmlError>
  static void Record(void* context, XmlError* error) {
    if (error == nullptr) return;
    const std::string_view message =
        error->message != nullptr ? error->message : "unknown XML error";
    // libxml2 tells bytes that are not UTF-8 by this message only (its code is that of any
    // character not allowed in XML).
    Reader::EncodingError kind = Reader::EncodingError::kNone;
    if (error->code == XML_ERR_UNSUPPORTED_ENCODING)
      kind = Reader::EncodingError::kUnknown;
    else if (error->domain == XML_FROM_I18N || message.rfind("Input is not proper UTF-8", 0) == 0)
      kind = Reader::EncodingError::kBytes;
    Keep(static_cast<Reader*>(context), message, kind, error->line, error->int2);
  }

  // What libxml2 tells with no error record (the push parser's "encoder error").
  static void Generic(void* context, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const std::string_view message(text);
    Keep(static_cast<Reader*>(context), message,
         message.find("encoder error") != std::string_view::npos ? Reader::EncodingError::kBytes
                                                                 : Reader::EncodingError::kNone,
         0, 0);
  }

  static void Keep(Reader* self, std::string_view message, Reader::EncodingError kind, int line,
                   int column) {
    if (!self->parse_error_.empty()) return;
    self->encoding_error_ = kind;
    self->parse_error_ = message;
    // One line: libxml2 puts the bytes it could not read on a line of their own.
    std::replace(self->parse_error_.begin(), self->parse_error_.end(), '\n', ' ');
    while (!self->parse_error_.empty() && self->parse_error_.back() == ' ')
      self->parse_error_.pop_back();
    // The parser quotes names and values of the file: at most 200 characters of them.
    if (self->parse_error_.size() > 300) {
      self->parse_error_.resize(300);
      while ((self->parse_error_.back() & 0xC0) == 0x80) self->parse_error_.pop_back();
      self->parse_error_.pop_back();
      self->parse_error_ += "...";
    }
    self->error_line_ = line > 0 ? static_cast<std::uint64_t>(line) : 0;
    self->error_column_ = column;
  }
};

// While a reader lives, the errors libxml2 tells outside a parser context, and those it only
// prints, come to it as well; a reader that cannot be set up leaves them as they were.
class ErrorHandlers {
 public:
  explicit ErrorHandlers(void* reader) {
    xmlSetStructuredErrorFunc(reader, &ReaderErrors::Record);
    xmlSetGenericErrorFunc(reader, &ReaderErrors::Generic);
  }
  ~ErrorHandlers() {
    if (!kept_) Release();
  }
  // libxml2's own handlers back.
  static void Release() {
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    xmlSetGenericErrorFunc(nullptr, nullptr);
  }
  ErrorHandlers(const ErrorHandlers&) = delete;
  ErrorHandlers& operator=(const ErrorHandlers&) = delete;
  void Keep() { kept_ = true; }  // until the reader is destroyed

 private:
  bool kept_ = false;
};

Reader::Reader(const std::string& path, Parts parts) : path_(path) {
  if (parts == Parts::kSourcesAndTargets) guard_.LeaveOutNotes();
  file_ = OpenFile(path, "rb");
  if (file_ == nullptr) throw Error("The file cannot be opened", path);
  auto read = [](void* context, char* buffer, int len) -> int {
    return static_cast<Reader*>(context)->Feed(buffer, len);
  };
  // No network and no external entities: a translation file is data, never a fetch.
  ErrorHandlers errors(this);
  xml_ = xmlReaderForIO(read, nullptr, this, nullptr, nullptr, XML_PARSE_NONET);
  if (xml_ == nullptr) {
    std::fclose(file_);
    if (!guard_.cause().empty()) throw Error(guard_.cause(), path, guard_.line());
    throw Error("The XLIFF reader cannot be set up", path);
  }
  xmlTextReaderSetStructuredErrorHandler(xml_, &ReaderErrors::Record, this);
  errors.Keep();
}

Reader::~Reader() {
  if (xml_ != nullptr) xmlFreeTextReader(xml_);
  ErrorHandlers::Release();
  if (file_ != nullptr) std::fclose(file_);
}

int Reader::Feed(char* buffer, int len) {
  // The line ends left out before what the parser has read are no longer needed.
  if (xml_ != nullptr) ParserLine();
  return input_.Read(file_, guard_, buffer, len);
}

std::uint64_t Reader::ParserLine() {
  const int line = xmlTextReaderGetParserLineNumber(xml_);
  return line > 0 ? guard_.FileLine(static_cast<std::uint64_t>(line)) : 0;
}

void Reader::Fail(const std::string& cause) {
  const std::uint64_t line = ParserLine();
  const int column = xmlTextReaderGetParserColumnNumber(xml_);
  throw Error(cause + ", column " + std::to_string(column), path_, line);
}

std::u16string Reader::Attribute(const char* name) {
  xmlChar* value = xmlTextReaderGetAttribute(xml_, reinterpret_cast<const xmlChar*>(name));
  const std::string_view bytes = View(value);
  if (bytes.size() > StreamGuard::kMaxAttributeValue) {
    xmlFree(value);
    Fail(std::string("The XLIFF file has an attribute \"") + name + "\" of more than 64 KB");
  }
  std::u16string s = utf8::Decode(bytes);
  xmlFree(value);
  return s;
}

bool Reader::Read() {
  const int rc = xmlTextReaderRead(xml_);
  if (rc < 0) {
    if (!guard_.cause().empty()) throw Error(guard_.cause(), path_, guard_.line());
    std::string cause;
    if (encoding_error_ == EncodingError::kBytes) {
      // The bytes were saved in another encoding than the file names (an editor's, say).
      const std::string_view declared = View(xmlTextReaderConstEncoding(xml_));
      cause =
          "The XLIFF file holds bytes that " +
          (declared.empty() ? std::string("are not UTF-8 (it declares no encoding)")
                            : "its declared encoding (" + std::string(declared) + ") cannot read") +
          ": " + parse_error_;
    } else if (encoding_error_ == EncodingError::kUnknown) {
      cause = "The XLIFF file is in an encoding that cannot be read: " + parse_error_;
    } else if (!ClosesRoot(path_)) {
      // libxml2 may take a document cut off inside its elements for one with extra content;
      // the translator needs to hear that the file ends early.
      const int line = xmlTextReaderGetParserLineNumber(xml_);
      throw Error(
          "The XLIFF file ends early, before its elements are closed: it was cut short (saved "
          "or copied in part)",
          path_, line > 0 ? static_cast<std::uint64_t>(line) : 0);
    } else {
      cause = "The XLIFF file is not well-formed XML: " +
              (parse_error_.empty() ? std::string("a read error") : parse_error_);
    }
    if (error_line_ != 0)
      throw Error(cause + ", column " + std::to_string(error_column_), path_,
                  guard_.FileLine(error_line_));
    Fail(cause);
  }
  return rc == 1;
}

bool Reader::Next(TranslationUnit& unit) {
  UnitContent content;
  if (!NextContent(content)) return false;
  unit = Resolve(content);
  return true;
}

bool Reader::NextContent(UnitContent& unit) {
  unit = UnitContent();
  while (Read()) {
    switch (xmlTextReaderNodeType(xml_)) {
      case XML_READER_TYPE_ELEMENT:
        Element(unit);
        break;
      case XML_READER_TYPE_END_ELEMENT: {
        bool done = false;
        EndElement(unit, done);
        if (done) return true;
        break;
      }
      case XML_READER_TYPE_TEXT:
      case XML_READER_TYPE_CDATA:
      case XML_READER_TYPE_WHITESPACE:
      case XML_READER_TYPE_SIGNIFICANT_WHITESPACE: {
        if (spelling_depth_ >= 0 && skip_depth_ < 0) {
          unit.spelling += utf8::Decode(View(xmlTextReaderConstValue(xml_)));
          break;
        }
        if (part_ == nullptr || skip_depth_ >= 0) break;
        std::u16string text = utf8::Decode(View(xmlTextReaderConstValue(xml_)));
        if (inline_depth_ >= 0) {
          part_->back().text += text;
        } else if (!part_->empty() && part_->back().kind == Inline::kText) {
          part_->back().text += text;
        } else {
          part_->push_back({Inline::kText, std::move(text)});
        }
        break;
      }
      case XML_READER_TYPE_ENTITY_REFERENCE:
        Fail("The XLIFF file uses an entity reference, which it may not");
      case XML_READER_TYPE_DOCUMENT_TYPE:
        Fail(
            "The XLIFF file has a document type declaration (<!DOCTYPE), which XLIFF needs none "
            "of; a translation file with one is refused");
      default:
        break;
    }
  }
  if (!root_seen_) Fail("The file is no XLIFF 1.2 document: it holds no element");
  return false;
}

void Reader::Element(UnitContent& unit) {
  const int depth = xmlTextReaderDepth(xml_);
  const bool empty = xmlTextReaderIsEmptyElement(xml_) == 1;
  if (skip_depth_ >= 0) return;
  const std::string_view name = View(xmlTextReaderConstLocalName(xml_));
  const bool ours = View(xmlTextReaderConstNamespaceUri(xml_)) == kNamespace;
  if (xmlTextReaderAttributeCount(xml_) > StreamGuard::kMaxAttributes)
    Fail("The XLIFF file has an element with more than 1,000 attributes");
  if (!root_seen_) {
    root_seen_ = true;
    if (name != "xliff" || !ours)
      Fail("The file is no XLIFF 1.2 document: its root element is " +
           Quoted(View(xmlTextReaderConstName(xml_))) + " in namespace " +
           Quoted(View(xmlTextReaderConstNamespaceUri(xml_))));
    std::u16string version = Attribute("version");
    if (version != u"1.2")
      Fail("The file is no XLIFF 1.2 document: its version is " + Quoted(version));
    return;
  }
  auto skip = [&] {
    if (!empty) skip_depth_ = depth;
  };
  if (!ours) {
    // Inside a part, an element of another namespace (a CAT tool's own markup) holds text of
    // the part: its text is kept, and the unit listed. Elsewhere it says nothing to the merge.
    if (part_ == nullptr) return skip();
    if (inline_depth_ < 0) {
      (part_ == &unit.target ? unit.foreign_in_target : unit.foreign_in_source) = true;
    }
    return;
  }
  if (unit_depth_ < 0) {
    if (name == "file") {
      source_language_ = Attribute("source-language");
      target_language_ = Attribute("target-language");
      original_ = Attribute("original");
    }
    if (name == "group" && !empty) groups_.emplace_back(depth, Attribute("resname"));
    if (name != "trans-unit") return;
    const std::u16string id = Attribute("id");
    if (!ParseUnitId(id, unit.id, unit.paragraph))
      Fail("The unit id " + Quoted(id) + " is no identifier number");
    // The line of the element itself (the parser may have read on), in the file's own lines:
    // the guard leaves out line ends before the parser sees them.
    const long line = xmlGetLineNo(xmlTextReaderCurrentNode(xml_));
    unit.line = line > 0 ? guard_.FileLine(static_cast<std::uint64_t>(line)) : ParserLine();
    unit.handle = Attribute("resname");
    if (unit.handle.empty() && !groups_.empty()) unit.handle = groups_.back().second;
    if (empty) Fail("The unit " + utf8::Encode(id) + " has no <source>");
    unit_depth_ = depth;
    return;
  }
  if (part_ == nullptr) {
    if (depth == unit_depth_ + 1 && (name == "source" || name == "target")) {
      part_ = name == "source" ? &unit.source : &unit.target;
      part_->clear();
      if (name == "target") {
        unit.has_target = true;
        const std::u16string state = Attribute("state");
        unit.target_done = state == u"translated" || state == u"final" || state == u"signed-off" ||
                           state.starts_with(u"needs-review-");
      }
      if (name == "source") source_seen_ = true;
      part_depth_ = depth;
      if (empty) part_ = nullptr;
      return;
    }
    // The unit's spelling context; notes, other contexts, alternative translations are skipped.
    if (depth == unit_depth_ + 1 && name == "context-group") {
      if (!empty) context_group_depth_ = depth;
      return;
    }
    if (context_group_depth_ >= 0 && depth == context_group_depth_ + 1 && name == "context" &&
        Attribute("context-type") == u"x-spelling") {
      if (!empty) spelling_depth_ = depth;
      return;
    }
    return skip();
  }
  if (inline_depth_ >= 0) return;  // a <sub> inside a code: its text belongs to the code
  Inline e;
  if (name == "bpt")
    e.kind = Inline::kBpt;
  else if (name == "ept")
    e.kind = Inline::kEpt;
  else if (name == "ph")
    e.kind = Inline::kPh;
  else if (name == "it")
    e.kind = Attribute("pos") == u"close" ? Inline::kItClose : Inline::kItOpen;
  else if (name == "g" || name == "mrk")
    return;  // containers of text: their content counts
  else
    e.kind = Inline::kOther;  // <x/>, <bx/>, <ex/>: no code text
  std::u16string id = Attribute("id");
  for (char16_t c : id)
    e.id = c >= u'0' && c <= u'9' && e.id < 100000 ? e.id * 10 + (c - u'0') : e.id;
  const bool other = e.kind == Inline::kOther;
  if (other) e.text = utf8::Decode(name);
  part_->push_back(std::move(e));
  if (other) return skip();
  if (!empty) inline_depth_ = depth;
}

void Reader::EndElement(UnitContent& unit, bool& done) {
  const int depth = xmlTextReaderDepth(xml_);
  if (skip_depth_ >= 0) {
    if (depth == skip_depth_) skip_depth_ = -1;
    return;
  }
  if (!groups_.empty() && depth == groups_.back().first && unit_depth_ < 0) {
    groups_.pop_back();
  } else if (depth == spelling_depth_) {
    spelling_depth_ = -1;
  } else if (depth == context_group_depth_) {
    context_group_depth_ = -1;
  } else if (depth == inline_depth_) {
    inline_depth_ = -1;
  } else if (part_ != nullptr && depth == part_depth_) {
    part_ = nullptr;
  } else if (depth == unit_depth_) {
    unit_depth_ = -1;
    if (!source_seen_) Fail("The unit " + std::to_string(unit.id) + " has no <source>");
    source_seen_ = false;
    done = true;
  }
}

}  // namespace verbadraft::xliff
