#include "xliff/writer.h"

#include <libxml/xmlwriter.h>

#include "codec/codec.h"
#include "codec/error.h"
#include "codec/utf8.h"
#include "roundtrip/streams.h"
#include "xliff/carried.h"
#include "xliff/context_text.h"
#include "xliff/reader.h"
#include "xliff/xliff.h"

namespace verbadraft::xliff {

namespace {

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

// The source language of texts in the Latin script or none; the language of any other script
// is as long or shorter.
constexpr std::string_view kTextsLanguage = "en-US";

// What libxml2 escapes in element content (as &lt; &gt; &amp; &quot; &#13;).
constexpr const char* kEscaped = "<>&\"\r";

}  // namespace

Writer::Writer(const XliffFile& file, const DrawingHeader& header, Utf16Writer& trans2, Host& host)
    : path_(file.path),
      copy_source_(file.copy_source),
      page_(header.ansi),
      out_(std::make_unique<FileWriter>(file.path, FileWriter::Temporary{})),
      trans2_(trans2),
      host_(host),
      earlier_(file.earlier),
      tally_(file.tally) {
  auto write = [](void* context, const char* buffer, int len) -> int {
    auto* self = static_cast<Writer*>(context);
    try {
      self->out_->Write(std::string_view(buffer, static_cast<std::size_t>(len)));
      self->written_ += static_cast<std::uint64_t>(len);
    } catch (...) {
      // libxml2 is C: the failure waits here until its call has returned.
      self->write_failure_ = std::current_exception();
      return -1;
    }
    return len;
  };
  xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(write, nullptr, this, nullptr);
  if (buffer == nullptr) throw Error("The XLIFF writer cannot be set up", path_);
  xml_ = xmlNewTextWriter(buffer);
  if (xml_ == nullptr) {
    xmlOutputBufferClose(buffer);
    throw Error("The XLIFF writer cannot be set up", path_);
  }
  Check(xmlTextWriterStartDocument(xml_, "1.0", "UTF-8", nullptr));
  Start("xliff");
  Attribute("version", std::string("1.2"));
  Attribute("xmlns", std::string(kNamespace));
  Check(xmlTextWriterWriteRaw(xml_, X("\n")));
  Start("file");
  Attribute("original", utf8::Decode(file.original));
  // An empty source language is the one of the drawing's texts, known once they are all
  // written: the attribute's place is noted, and its value may be replaced by a shorter one.
  language_from_texts_ = file.source_language.empty();
  if (language_from_texts_) {
    Check(xmlTextWriterFlush(xml_));
    language_at_ = written_;
  }
  Attribute("source-language",
            language_from_texts_ ? std::string(kTextsLanguage) : file.source_language);
  if (!file.target_language.empty()) Attribute("target-language", file.target_language);
  Attribute("datatype", std::string("x-dxf"));
  Attribute("tool-id", std::string("verbadraft"));
  Start("header");
  Start("tool");
  Attribute("tool-id", std::string("verbadraft"));
  Attribute("tool-name", std::string("Verbadraft"));
  End();
  Start("note");
  Attribute("from", std::string("verbadraft"));
  std::string about = header.version == 0 ? std::string("Drawing without a version")
                                          : "Drawing version AC" + std::to_string(header.version);
  about += ", code page " + header.ansi->name();
  if (IsUtf8Version(header.version)) about += ", text in UTF-8";
  Text(utf8::Decode(about));
  End();
  End();  // header
  Check(xmlTextWriterWriteRaw(xml_, X("\n")));
  Start("body");
  Check(xmlTextWriterWriteRaw(xml_, X("\n")));
}

Writer::~Writer() {
  if (xml_ != nullptr) xmlFreeTextWriter(xml_);
}

void Writer::Check(int rc) {
  if (rc >= 0) return;
  if (write_failure_) std::rethrow_exception(write_failure_);
  throw Error("The XLIFF file cannot be written", path_);
}

void Writer::Start(const char* element) { Check(xmlTextWriterStartElement(xml_, X(element))); }
void Writer::End() { Check(xmlTextWriterEndElement(xml_)); }

void Writer::Attribute(const char* name, const std::string& value) {
  Check(xmlTextWriterWriteAttribute(xml_, X(name), X(value.c_str())));
}

void Writer::Attribute(const char* name, std::u16string_view value) {
  Utf8(value);
  Check(xmlTextWriterWriteAttribute(xml_, X(name), X(utf8_.c_str())));
}

void Writer::Text(std::u16string_view text) {
  Utf8(text);
  // Most texts hold none of the characters libxml2 escapes in element content; those go out as
  // they are, without its escaped copy.
  if (utf8_.find_first_of(kEscaped) == std::string::npos) {
    Check(xmlTextWriterWriteRawLen(xml_, X(utf8_.data()), static_cast<int>(utf8_.size())));
    return;
  }
  Check(xmlTextWriterWriteString(xml_, X(utf8_.c_str())));
}

// The text as UTF-8 in utf8_, with the characters XML cannot hold as their escapes (most
// texts have none, and skip the copy).
void Writer::Utf8(std::u16string_view text) {
  utf8_.clear();
  bool fit = true;
  for (char16_t c : text)
    if (UnfitForXml(c) || (c >= 0xD800 && c <= 0xDFFF)) {
      fit = false;
      break;
    }
  utf8::EncodeAppend(fit ? text : std::u16string_view(CodeToXml(text)), utf8_);
}

void Writer::Trans2Line(std::u16string_view line) { trans2_.WriteLine(line); }

void Writer::Trans2Lines(std::u16string_view lines) { trans2_.Write(lines); }

void Writer::Segment(std::uint32_t id, std::u16string_view, std::u16string_view text) {
  // Progress shows in the batch's bar, as for the text pair: no dots in the log.
  segments_.push_back({id, std::u16string(text)});
}

void Writer::Content(const std::vector<Inline>& unit) {
  for (const Inline& e : unit) {
    if (e.kind == Inline::kText) {
      Text(e.text);
      continue;
    }
    static constexpr const char* kNames[] = {"", "bpt", "ept", "it", "it", "ph", ""};
    Start(kNames[e.kind]);
    Attribute("id", std::to_string(e.id));
    if (e.kind == Inline::kItOpen || e.kind == Inline::kItClose)
      Attribute("pos", std::string(e.kind == Inline::kItOpen ? "open" : "close"));
    if (IsBreak(e)) Attribute("ctype", std::string("lb"));
    if (e.field) Attribute("ctype", std::string("x-field"));
    Text(e.text);
    End();
  }
}

// Most units hold no text that libxml2 would escape: those are written here in one piece, as
// libxml2 writes them, which takes a fraction of its time per element. The rest goes through
// libxml2. Both ways are held to the same bytes by the tests.
bool Writer::PlainText(std::u16string_view text) {
  Utf8(text);
  if (utf8_.find_first_of(kEscaped) != std::string::npos) return false;
  raw_ += utf8_;
  return true;
}

bool Writer::PlainContent(const std::vector<Inline>& unit) {
  // libxml2 writes an element without content as <source/>, and one with an empty text as
  // <ph id="1"></ph>: such units are left to it.
  if (unit.empty()) return false;
  static constexpr const char* kNames[] = {"", "bpt", "ept", "it", "it", "ph", ""};
  for (const Inline& e : unit) {
    if (e.kind == Inline::kText) {
      if (e.text.empty() || !PlainText(e.text)) return false;
      continue;
    }
    if (e.text.empty() || e.kind == Inline::kOther) return false;
    raw_.append("<").append(kNames[e.kind]).append(" id=\"").append(std::to_string(e.id));
    if (e.kind == Inline::kItOpen || e.kind == Inline::kItClose)
      raw_.append(e.kind == Inline::kItOpen ? "\" pos=\"open" : "\" pos=\"close");
    if (IsBreak(e)) raw_.append("\" ctype=\"lb");
    if (e.field) raw_.append("\" ctype=\"x-field");
    raw_.append("\">");
    if (!PlainText(e.text)) return false;
    raw_.append("</").append(kNames[e.kind]).append(">");
  }
  return true;
}

bool Writer::PlainContext(const ValueContext& c, const std::string& id, const ContextTexts& texts) {
  raw_.append("<context-group name=\"drawing-").append(id).append("\" purpose=\"location\">");
  auto piece = [&](const char* type, std::u16string_view value) {
    if (value.empty()) return true;
    raw_.append("<context context-type=\"").append(type).append("\">");
    if (!PlainText(value)) return false;
    raw_.append("</context>");
    return true;
  };
  if (!piece("x-object", c.object)) return false;
  if (texts.tag && !piece("x-tag", c.name)) return false;
  if (!piece("x-layer", c.layer) || !piece("x-place", texts.place) ||
      !piece("x-position", texts.at))
    return false;
  // The note says the same for people.
  raw_.append("</context-group><note from=\"verbadraft\">");
  if (!PlainText(texts.note)) return false;
  raw_.append("</note>");
  return true;
}

Writer::ContextTexts Writer::TextsOf(const ValueContext& c) {
  ContextTexts t;
  t.place = ContextPlace(c);
  t.at = ContextPosition(c);
  t.note = ContextNote(c, t.place, t.at);
  t.tag = c.object == u"ATTRIB" || c.object == u"ATTDEF";
  return t;
}

void Writer::Context(const ValueContext& c, const std::string& id, const ContextTexts& texts) {
  raw_.clear();
  if (PlainContext(c, id, texts)) {
    WriteRaw();
    return;
  }
  // Context-group names are unique in a file: each carries its unit's or group's id.
  Start("context-group");
  Attribute("name", "drawing-" + id);
  Attribute("purpose", std::string("location"));
  auto context = [&](const char* type, std::u16string_view value) {
    if (value.empty()) return;
    Start("context");
    Attribute("context-type", std::string(type));
    Text(value);
    End();
  };
  context("x-object", c.object);
  if (texts.tag) context("x-tag", c.name);
  context("x-layer", c.layer);
  context("x-place", texts.place);
  context("x-position", texts.at);
  End();
  Start("note");
  Attribute("from", std::string("verbadraft"));
  Text(texts.note);
  End();
}

void Writer::WriteRaw() {
  Check(xmlTextWriterWriteRawLen(xml_, X(raw_.data()), static_cast<int>(raw_.size())));
}

namespace {

// An attribute value libxml2 writes as it is (it escapes markup, tabs, line ends and, with no
// document encoding, every character past ASCII).
bool PlainAttribute(std::u16string_view value) {
  for (char16_t ch : value)
    if (ch >= 0x80 || ch < 0x20 || ch == u'<' || ch == u'>' || ch == u'&' || ch == u'"')
      return false;
  return true;
}

}  // namespace

bool Writer::PlainUnit(const std::string& id, const ValueUnit& unit, const ValueContext& c,
                       const ContextTexts& texts, bool resname, const EarlierMatch& match) {
  const std::vector<Inline>& content = unit.content;
  if (match.kind == EarlierMatch::kFuzzy) return false;
  raw_.assign("<trans-unit id=\"").append(id);
  if (resname && !c.handle.empty()) {
    if (!PlainAttribute(c.handle)) return false;
    raw_.append("\" resname=\"");
    utf8::EncodeAppend(c.handle, raw_);
  }
  if (!HasLetter(content)) raw_.append("\" translate=\"no");
  raw_.append("\" xml:space=\"preserve\"><source>");
  if (!PlainContent(content)) return false;
  raw_.append("</source>");
  if (match.exact()) {
    raw_.append("<target state=\"translated\" state-qualifier=\"").append(QualifierOf(match));
    raw_.append("\">");
    if (!PlainContent(InlineOf(*match.target, content))) return false;
    raw_.append("</target>");
  } else if (copy_source_) {
    raw_.append("<target state=\"new\">");
    if (!PlainContent(content)) return false;
    raw_.append("</target>");
  }
  if (!unit.spelling.empty()) {
    raw_.append("<context-group name=\"spelling-")
        .append(id)
        .append("\" purpose=\"information\"><context context-type=\"x-spelling\">");
    if (!PlainText(unit.spelling)) return false;
    raw_.append("</context></context-group>");
  }
  if (!PlainContext(c, id, texts)) return false;
  raw_.append("</trans-unit>\n");
  WriteRaw();
  return true;
}

void Writer::Unit(const std::string& id, const ValueUnit& unit, const ValueContext& c,
                  const ContextTexts& texts, bool resname) {
  const EarlierMatch match = Carried(unit.content);
  if (PlainUnit(id, unit, c, texts, resname, match)) return;
  const std::vector<Inline>& content = unit.content;
  Start("trans-unit");
  Attribute("id", id);
  if (resname && !c.handle.empty()) Attribute("resname", c.handle);
  if (!HasLetter(content)) Attribute("translate", std::string("no"));
  Attribute("xml:space", std::string("preserve"));
  Start("source");
  Content(content);
  End();
  if (match.exact()) {
    Start("target");
    Attribute("state", std::string("translated"));
    Attribute("state-qualifier", std::string(QualifierOf(match)));
    Content(InlineOf(*match.target, content));
    End();
  } else if (copy_source_) {
    // For the tools that want a target to type over: marked new, so that no tool takes it for
    // a translation.
    Start("target");
    Attribute("state", std::string("new"));
    Content(content);
    End();
  }
  if (!unit.spelling.empty()) {
    // How the drawing spelled the unit's specials, for the rebuild (context-group names are
    // unique in a file: this one carries the unit's id).
    Start("context-group");
    Attribute("name", "spelling-" + id);
    Attribute("purpose", std::string("information"));
    Start("context");
    Attribute("context-type", std::string("x-spelling"));
    Text(unit.spelling);
    End();
    End();
  }
  Context(c, id, texts);
  if (match.kind == EarlierMatch::kFuzzy) AltTrans(match);
  End();  // trans-unit
  Check(xmlTextWriterWriteRaw(xml_, X("\n")));
}

EarlierMatch Writer::Carried(const std::vector<Inline>& content) {
  if (earlier_ == nullptr || !HasLetter(content)) return {};
  const EarlierMatch match = earlier_->Find(PiecesOf(content), handle_);
  if (tally_ != nullptr) tally_->Unit(match);
  return match;
}

// A fuzzy match for the translator to start from: the earlier source beside its translation,
// their codes as placeholders of their own.
void Writer::AltTrans(const EarlierMatch& match) {
  Start("alt-trans");
  Attribute("match-quality", std::to_string(match.quality));
  Attribute("origin", OriginOf(match));
  const std::vector<Inline> source = InlineOf(*match.source, {});
  Start("source");
  Content(source);
  End();
  Start("target");
  Content(InlineOf(*match.target, source));
  End();
  End();
}

void Writer::Value(std::u16string_view template_line, const ValueContext& context) {
  handle_ = context.handle;
  // The value's segments are the first ones waiting whose tokens its template line holds.
  std::vector<SegmentText> mine;
  while (!segments_.empty() &&
         template_line.find(IdentifierToken(segments_.front().id)) != std::u16string_view::npos) {
    mine.push_back(std::move(segments_.front()));
    segments_.pop_front();
  }
  if (mine.empty()) return;
  const std::vector<ValueUnit> units =
      BuildUnits(template_line, mine, {TextKindOf(context.object), page_.get(), &context.fields});
  if (language_from_texts_)
    for (const ValueUnit& u : units)
      for (const Inline& e : u.content)
        if (e.kind == Inline::kText) scripts_.Add(e.text);
  const std::string id = std::to_string(mine.front().id);
  const ContextTexts texts = TextsOf(context);
  if (units.size() == 1 && units.front().paragraph == 0)
    return Unit(id, units.front(), context, texts, true);
  // A paragraph text: one unit per paragraph, in a group named by the object's handle. CAT tools
  // show the notes of units, not of groups: each unit carries the context as well as the group.
  Start("group");
  Attribute("id", id);
  if (!context.handle.empty()) Attribute("resname", context.handle);
  Attribute("xml:space", std::string("preserve"));
  Check(xmlTextWriterWriteRaw(xml_, X("\n")));
  Context(context, id, texts);
  Check(xmlTextWriterWriteRaw(xml_, X("\n")));
  for (const ValueUnit& u : units)
    Unit(id + "." + std::to_string(u.paragraph), u, context, texts, false);
  End();  // group
  Check(xmlTextWriterWriteRaw(xml_, X("\n")));
}

void Writer::Close() {
  Check(xmlTextWriterEndElement(xml_));  // body
  Check(xmlTextWriterWriteRaw(xml_, X("\n")));
  Check(xmlTextWriterEndElement(xml_));  // file
  Check(xmlTextWriterWriteRaw(xml_, X("\n")));
  Check(xmlTextWriterEndDocument(xml_));
  Check(xmlTextWriterFlush(xml_));
  xmlFreeTextWriter(xml_);
  xml_ = nullptr;
  if (write_failure_) std::rethrow_exception(write_failure_);
  const std::string language =
      language_from_texts_ ? scripts_.Language() : std::string(kTextsLanguage);
  if (language != kTextsLanguage && language.size() <= kTextsLanguage.size()) {
    // Spaces between attributes are XML's own: the start tag keeps its length.
    const std::string written = " source-language=\"" + std::string(kTextsLanguage) + "\"";
    std::string attribute = " source-language=\"" + language + "\"";
    attribute.resize(written.size(), ' ');
    out_->Overwrite(language_at_, attribute);
  }
  out_->Close();
}

void Writer::ReplaceTarget() { out_->ReplaceTarget(); }

const std::string& Writer::written_path() const { return out_->path(); }

}  // namespace verbadraft::xliff
