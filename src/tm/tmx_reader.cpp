/*
 * Reads a TMX file with libxml2's streaming reader, pulling its bytes through the XLIFF stream
 * guard. Depth counters track the current <tu>, handle <prop>, <seg> and inline code. Element and
 * TextNode fill the unit's variants and handle; when EndElement reaches the end of a <tu>, Take
 * picks the source and target variants and passes them to TranslationMemory::Add. Every failure is
 * thrown as an Error carrying the path and, where known, the file's line. AddTmxFile builds one
 * reader and runs Into once.
 */
#include "tm/tmx_reader.h"

#include <libxml/xmlreader.h>

#include <cstdio>
#include <cstring>

#include "codec/error.h"
#include "codec/utf8.h"
#include "roundtrip/streams.h"
#include "xliff/reader.h"
#include "xliff/stream_guard.h"

namespace verbadraft::tm {

namespace {

// libxml2 returns null for a missing value; that becomes an empty view.
std::string_view View(const xmlChar* s) {
  return s == nullptr ? std::string_view() : reinterpret_cast<const char*>(s);
}

// Compares ASCII letters without regard to case, so "EN-us" equals "en-US"; other characters must
// match exactly.
bool SameLanguage(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? a[i] + 32 : a[i];
    const char16_t y = b[i] >= u'A' && b[i] <= u'Z' ? b[i] + 32 : b[i];
    if (x != y) return false;
  }
  return true;
}

// A TMX file read through the same guard as XLIFF files: no DTD read, no entity expanded,
// nothing fetched; the file's own document type line is left out before the parser.
class TmxReader {
 public:
  explicit TmxReader(const std::string& path)
      : path_(path), guard_(xliff::StreamGuard::Document::kTmx) {
    file_ = OpenFile(path, "rb");
    if (file_ == nullptr) throw Error("The file cannot be opened", path);
    // libxml2 pulls input through this callback. `this` is its context, which is why copying is
    // deleted.
    auto read = [](void* context, char* buffer, int len) -> int {
      return static_cast<TmxReader*>(context)->Feed(buffer, len);
    };
    // XML_PARSE_NONET keeps the parser from fetching anything over the network.
    xml_ = xmlReaderForIO(read, nullptr, this, nullptr, nullptr, XML_PARSE_NONET);
    if (xml_ == nullptr) {
      std::fclose(file_);
      throw Error("The TMX reader cannot be set up", path);
    }
    // The first parse error message is kept for the message Read throws.
    xmlTextReaderSetStructuredErrorHandler(xml_, &TmxReader::Record, this);
  }
  ~TmxReader() {
    xmlFreeTextReader(xml_);
    std::fclose(file_);
  }
  TmxReader(const TmxReader&) = delete;
  TmxReader& operator=(const TmxReader&) = delete;

  void Into(TranslationMemory& memory, int file) {
    while (Read()) {
      switch (xmlTextReaderNodeType(xml_)) {
        case XML_READER_TYPE_ELEMENT:
          Element();
          break;
        case XML_READER_TYPE_END_ELEMENT:
          EndElement(memory, file);
          break;
        case XML_READER_TYPE_TEXT:
        case XML_READER_TYPE_CDATA:
        case XML_READER_TYPE_WHITESPACE:
        case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
          TextNode();
          break;
        case XML_READER_TYPE_ENTITY_REFERENCE:
          // Fail never returns, so these cases do not fall through.
          Fail("The TMX file uses an entity reference, which it may not");
        case XML_READER_TYPE_DOCUMENT_TYPE:
          Fail("The TMX file has a document type declaration where it may have none");
        default:
          break;
      }
    }
    // A file with no element at all, such as an empty one, ends up here.
    if (!root_seen_) Fail("The file is no TMX document: it holds no element");
  }

 private:
  // The error type is const in newer libxml2, hence the template.
  template <typename XmlError>
  static void Record(void* context, XmlError* error) {
    auto* self = static_cast<TmxReader*>(context);
    // Only the first error is kept. Trailing newlines and spaces are trimmed, and the message is
    // cut to 300 characters.
    if (error == nullptr || !self->error_.empty()) return;
    self->error_ = error->message != nullptr ? error->message : "unknown XML error";
    while (!self->error_.empty() && (self->error_.back() == '\n' || self->error_.back() == ' '))
      self->error_.pop_back();
    if (self->error_.size() > 300) self->error_.resize(300);
  }

  int Feed(char* buffer, int len) { return input_.Read(file_, guard_, buffer, len); }

  std::uint64_t Line() {
    const int line = xmlTextReaderGetParserLineNumber(xml_);
    // libxml2's line counts the stream it was fed; the guard maps it back to the file's own line.
    // 0 means unknown.
    return line > 0 ? guard_.FileLine(static_cast<std::uint64_t>(line)) : 0;
  }

  [[noreturn]] void Fail(const std::string& cause) { throw Error(cause, path_, Line()); }

  bool Read() {
    // Returns 1 when a node was read, 0 at the end and a negative value on error.
    const int rc = xmlTextReaderRead(xml_);
    if (rc < 0) {
      // A refusal by the guard surfaces as a read error, so the guard's own cause and line are
      // reported first.
      if (!guard_.cause().empty()) throw Error(guard_.cause(), path_, guard_.line());
      Fail("The TMX file is not well-formed XML: " +
           (error_.empty() ? std::string("a read error") : error_));
    }
    return rc == 1;
  }

  std::u16string Attribute(const char* name) {
    xmlChar* value = xmlTextReaderGetAttribute(xml_, reinterpret_cast<const xmlChar*>(name));
    // A missing attribute gives null, and therefore an empty string.
    std::u16string s = utf8::Decode(View(value));
    xmlFree(value);
    return s;
  }

  void Element() {
    const int depth = xmlTextReaderDepth(xml_);
    const bool empty = xmlTextReaderIsEmptyElement(xml_) == 1;
    const std::string_view name = View(xmlTextReaderConstLocalName(xml_));
    if (xmlTextReaderAttributeCount(xml_) > xliff::StreamGuard::kMaxAttributes)
      Fail("The TMX file has an element with more than 1,000 attributes");
    if (!root_seen_) {
      root_seen_ = true;
      // The root element must be <tmx>; all later elements pass through the branches below.
      if (name != "tmx") Fail("The file is no TMX document: its root element is not <tmx>");
      return;
    }
    // Inside a segment every element is inline; outside, each structural element is taken only
    // where TMX puts it, so that a crafted file cannot end a unit from inside its segment.
    if (seg_ == nullptr) {
      if (name == "header" && depth == 1) {
        source_language_ = Attribute("srclang");
      } else if (name == "tu" && tu_depth_ < 0 && !empty) {
        tu_depth_ = depth;
        variants_.clear();
        handle_.clear();
      } else if (tu_depth_ < 0) {
      } else if (name == "prop" && depth == tu_depth_ + 1 && !empty) {
        prop_handle_ = Attribute("type") == u"x-handle";
        prop_depth_ = depth;
      } else if (name == "tuv" && depth == tu_depth_ + 1) {
        std::u16string language = Attribute("xml:lang");
        if (language.empty()) language = Attribute("lang");  // TMX 1.1
        variants_.push_back({std::move(language), {}});
      } else if (name == "seg" && depth == tu_depth_ + 2 && !variants_.empty() && !empty) {
        seg_ = &variants_.back().second;
        seg_depth_ = depth;
      }
      return;
    }
    // Elements nested inside a code are not recorded; their text joins the code.
    if (code_depth_ >= 0) return;  // a <sub>'s text belongs to its code
    if (name == "hi") return;      // a container of text
    xliff::Inline e;
    e.kind = name == "bpt"   ? xliff::Inline::kBpt
             : name == "ept" ? xliff::Inline::kEpt
             : name == "it"
                 ? (Attribute("pos") == u"end" ? xliff::Inline::kItClose : xliff::Inline::kItOpen)
                 : xliff::Inline::kPh;  // <ph>, <ut>
    seg_->push_back(std::move(e));
    // An empty code element sets no depth, so the text that follows it belongs to the segment.
    if (!empty) code_depth_ = depth;
  }

  void TextNode() {
    const std::u16string text = utf8::Decode(View(xmlTextReaderConstValue(xml_)));
    // Text inside a <prop> is never segment text; only an x-handle prop's text is kept.
    if (prop_depth_ >= 0) {
      if (prop_handle_) handle_ += text;
      return;
    }
    if (seg_ == nullptr) return;
    if (code_depth_ >= 0) {
      seg_->back().text += text;
    } else if (!seg_->empty() && seg_->back().kind == xliff::Inline::kText) {
      seg_->back().text += text;
    } else {
      // Text after a code starts a new text piece, so neighbouring runs of text merge but never
      // cross a code.
      seg_->push_back({xliff::Inline::kText, text, 0});
    }
  }

  void EndElement(TranslationMemory& memory, int file) {
    const int depth = xmlTextReaderDepth(xml_);
    // The innermost open element is checked first, matched by its depth.
    if (depth == code_depth_) {
      code_depth_ = -1;
    } else if (depth == seg_depth_ && seg_ != nullptr) {
      seg_ = nullptr;
      seg_depth_ = -1;
    } else if (depth == prop_depth_) {
      prop_depth_ = -1;
    } else if (depth == tu_depth_) {
      tu_depth_ = -1;
      Take(memory, file);
    }
  }

  // The variant in the file's source language is the source (any one first when the file says
  // "*all*"), the first in another language its translation.
  void Take(TranslationMemory& memory, int file) {
    // With srclang "en-US" and variants de, EN-us and fr, the source is EN-us and the target is
    // de. With "*all*", the first variant is the source and the next one is the target.
    const std::vector<xliff::Inline>* source = nullptr;
    const std::vector<xliff::Inline>* target = nullptr;
    for (const auto& [language, seg] : variants_) {
      if (source == nullptr &&
          (SameLanguage(language, source_language_) || source_language_ == u"*all*")) {
        source = &seg;
      } else if (target == nullptr && !SameLanguage(language, source_language_)) {
        target = &seg;
      }
    }
    // Units lacking either side, or whose target equals the source, add nothing.
    if (source == nullptr || target == nullptr || *source == *target) return;
    memory.Add(file, {xliff::PiecesOf(*source), xliff::PiecesOf(*target), handle_});
  }

  std::string path_;
  std::FILE* file_ = nullptr;
  xliff::StreamGuard guard_;
  xliff::GuardedInput input_;
  xmlTextReader* xml_ = nullptr;
  std::string error_;
  bool root_seen_ = false;
  std::u16string source_language_;
  // -1 means not inside that element.
  int tu_depth_ = -1, seg_depth_ = -1, code_depth_ = -1, prop_depth_ = -1;
  bool prop_handle_ = false;
  std::u16string handle_;
  std::vector<std::pair<std::u16string, std::vector<xliff::Inline>>> variants_;
  std::vector<xliff::Inline>* seg_ = nullptr;
};

}  // namespace

void AddTmxFile(TranslationMemory& memory, int file, const std::string& path) {
  TmxReader reader(path);
  reader.Into(memory, file);
}

}  // namespace verbadraft::tm
