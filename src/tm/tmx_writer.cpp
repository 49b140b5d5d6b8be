/*
 * Writes TMX through libxml2's text writer into a temporary FileWriter. The constructor writes the
 * declaration, the document type, <tmx> and <header>, and opens <body>. Unit then appends one <tu>
 * per call, and Complete closes the open elements, flushes, and puts the file in place. Every
 * libxml2 call is checked, and a negative result throws Error. WriteTmxOfXliff creates a writer
 * only when it reaches the first translated unit, so a file without one is never started.
 */
#include "tm/tmx_writer.h"

#include <libxml/xmlwriter.h>

#include <optional>

#include "codec/error.h"
#include "codec/utf8.h"
#include "roundtrip/host.h"
#include "roundtrip/names.h"
#include "roundtrip/streams.h"
#include "xliff/reader.h"

namespace verbadraft::tm {

namespace {

const xmlChar* X(const char* s) { return reinterpret_cast<const xmlChar*>(s); }

}  // namespace

TmxWriter::TmxWriter(const std::string& path, const TmxHeader& header)
    : path_(path),
      header_(header),
      out_(std::make_unique<FileWriter>(path, FileWriter::Temporary{})) {
  // An exception cannot cross libxml2's C code, so a failed write returns -1; the writer call that
  // triggered it then fails in Check.
  auto write = [](void* context, const char* buffer, int len) -> int {
    try {
      static_cast<TmxWriter*>(context)->out_->Write(
          std::string_view(buffer, static_cast<std::size_t>(len)));
    } catch (...) {
      return -1;  // told as the file that cannot be written
    }
    return len;
  };
  xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(write, nullptr, this, nullptr);
  if (buffer == nullptr) throw Error("The TMX writer cannot be set up", path_);
  xml_ = xmlNewTextWriter(buffer);
  if (xml_ == nullptr) {
    // On success the text writer owns the buffer; it is closed here only because no writer took
    // it.
    xmlOutputBufferClose(buffer);
    throw Error("The TMX writer cannot be set up", path_);
  }
  Check(xmlTextWriterStartDocument(xml_, "1.0", "UTF-8", nullptr));
  Check(xmlTextWriterWriteDTD(xml_, X("tmx"), nullptr, X("tmx14.dtd"), nullptr));
  // Raw newlines only lay out the file; they carry no content.
  Check(xmlTextWriterWriteRaw(xml_, X("\n")));
  Start("tmx");
  Attribute("version", "1.4");
  Check(xmlTextWriterWriteRaw(xml_, X("\n")));
  Start("header");
  Attribute("creationtool", "Verbadraft");
  Attribute("creationtoolversion", "1");
  // A unit is a whole text or one paragraph of it, as the XLIFF file has them.
  Attribute("segtype", "paragraph");
  Attribute("o-tmf", "Verbadraft XLIFF");
  Attribute("adminlang", "en-US");
  Attribute("srclang", header_.source_language);
  Attribute("datatype", "plaintext");
  End();
  Check(xmlTextWriterWriteRaw(xml_, X("\n")));
  Start("body");
  Check(xmlTextWriterWriteRaw(xml_, X("\n")));
}

TmxWriter::~TmxWriter() {
  // After Complete, xml_ is null, so the writer is not freed twice.
  if (xml_ != nullptr) xmlFreeTextWriter(xml_);
}

void TmxWriter::Check(int rc) {
  if (rc < 0) throw Error("The TMX file cannot be written", path_);
}

void TmxWriter::Start(const char* element) { Check(xmlTextWriterStartElement(xml_, X(element))); }
void TmxWriter::End() { Check(xmlTextWriterEndElement(xml_)); }

void TmxWriter::Attribute(const char* name, const std::string& value) {
  Check(xmlTextWriterWriteAttribute(xml_, X(name), X(value.c_str())));
}

void TmxWriter::Text(std::u16string_view text) {
  utf8_.clear();
  utf8::EncodeAppend(text, utf8_);
  // xmlTextWriterWriteString escapes markup characters. utf8_ is reused as the buffer for each
  // call.
  Check(xmlTextWriterWriteString(xml_, X(utf8_.c_str())));
}

// A part's inline elements as TMX has them: a <bpt>/<ept> pair shares its i, an <it> says
// whether it opens or closes, every other code is a <ph>; x keeps the XLIFF id, so that tools
// match the codes of source and translation.
void TmxWriter::Variant(const std::string& language, const std::vector<xliff::Inline>& part) {
  Start("tuv");
  Attribute("xml:lang", language);
  Start("seg");
  for (const xliff::Inline& e : part) {
    // The inline's id becomes both i and x where TMX uses them.
    const std::string id = std::to_string(e.id);
    switch (e.kind) {
      case xliff::Inline::kText:
        Text(e.text);
        continue;
      case xliff::Inline::kBpt:
        Start("bpt");
        Attribute("i", id);
        Attribute("x", id);
        break;
      case xliff::Inline::kEpt:
        Start("ept");
        // <ept> carries only i, which pairs it with the <bpt> holding the same i.
        Attribute("i", id);
        break;
      case xliff::Inline::kItOpen:
      case xliff::Inline::kItClose:
        Start("it");
        Attribute("pos", e.kind == xliff::Inline::kItOpen ? "begin" : "end");
        Attribute("x", id);
        break;
      case xliff::Inline::kPh:
        Start("ph");
        Attribute("x", id);
        break;
      case xliff::Inline::kOther:
        continue;  // an element without code text (<x/>, <bx/>): nothing to carry
    }
    // The code's own text becomes the element's content, escaped as text.
    Text(e.text);
    End();
  }
  End();  // seg
  End();  // tuv
}

void TmxWriter::Unit(const std::string& id, std::u16string_view handle,
                     const std::vector<xliff::Inline>& source,
                     const std::vector<xliff::Inline>& target) {
  Start("tu");
  Attribute("tuid", id);
  if (!handle.empty()) {
    Start("prop");
    Attribute("type", "x-handle");
    Text(handle);
    End();
  }
  Start("prop");
  Attribute("type", "x-drawing");
  // The drawing name is stored in UTF-8 and decoded back for each unit.
  Text(utf8::Decode(header_.drawing));
  End();
  Variant(header_.source_language, source);
  Variant(header_.target_language, target);
  End();
  Check(xmlTextWriterWriteRaw(xml_, X("\n")));
  ++units_;
}

// The order matters: the elements are closed and the writer flushed before the file is closed, and
// the file must be closed before it replaces the target.
void TmxWriter::Complete() {
  End();  // body
  Check(xmlTextWriterWriteRaw(xml_, X("\n")));
  End();  // tmx
  Check(xmlTextWriterEndDocument(xml_));
  Check(xmlTextWriterFlush(xml_));
  xmlFreeTextWriter(xml_);
  xml_ = nullptr;
  out_->Close();
  out_->ReplaceTarget();
}

int WriteTmxOfXliff(const std::string& xlf, const std::string& tmx, const std::string& drawing,
                    const std::string& fallback_target_language) {
  xliff::Reader reader(xlf);
  std::unique_ptr<TmxWriter> writer;
  xliff::UnitContent unit;
  while (reader.NextContent(unit)) {
    // Untranslated units, empty targets and targets equal to their source are left out.
    if (!unit.has_target || unit.target.empty() || unit.target == unit.source) continue;
    if (!writer) {
      // The languages are the file's; a file without a target language takes the one the user
      // chose, else "und" (undetermined), which TMX allows.
      std::string target = utf8::Encode(reader.target_language());
      if (target.empty()) target = fallback_target_language;
      if (target.empty()) target = "und";
      std::string source = utf8::Encode(reader.source_language());
      // A file without a source language is written as en-US.
      if (source.empty()) source = "en-US";
      const std::string original = utf8::Encode(reader.original());
      writer = std::make_unique<TmxWriter>(
          tmx, TmxHeader{source, target, original.empty() ? drawing : original});
    }
    // Unit 12 gives tuid "12"; its paragraph 3 gives "12.3".
    const std::string id = unit.paragraph == 0
                               ? std::to_string(unit.id)
                               : std::to_string(unit.id) + "." + std::to_string(unit.paragraph);
    writer->Unit(id, unit.handle, unit.source, unit.target);
  }
  // When no unit was written, no writer exists and no file is made.
  if (!writer) return 0;
  writer->Complete();
  return writer->units();
}

}  // namespace verbadraft::tm
