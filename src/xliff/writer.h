// The XLIFF document an extraction writes: one <file> for the drawing, one <trans-unit> for each
// extracted value (a group of one per paragraph for a paragraph text), each with the context of
// the value as a note and a context group.
#pragma once

#include <deque>
#include <exception>
#include <memory>
#include <vector>

#include "roundtrip/earlier.h"
#include "roundtrip/languages.h"
#include "roundtrip/xliff_format.h"
#include "xliff/context_text.h"
#include "xliff/units.h"

typedef struct _xmlTextWriter xmlTextWriter;

namespace verbadraft {
class CodePage;
class FileWriter;
}  // namespace verbadraft

namespace verbadraft::xliff {

class Writer : public XliffExtraction {
 public:
  Writer(const XliffFile& file, const DrawingHeader& header, Utf16Writer& trans2, Host& host);
  ~Writer() override;

  void Trans2Line(std::u16string_view line) override;
  void Trans2Lines(std::u16string_view lines) override;
  void Segment(std::uint32_t id, std::u16string_view suffix, std::u16string_view text) override;
  bool WantsValues() const override { return true; }
  void Value(std::u16string_view template_line, const ValueContext& context) override;
  void Close() override;
  void ReplaceTarget() override;
  const std::string& written_path() const override;

 private:
  void Check(int rc);
  void Start(const char* element);
  void End();
  void Attribute(const char* name, std::u16string_view value);
  void Attribute(const char* name, const std::string& value);
  // Text and attribute values with the characters unfit for XML as "\U+XXXX".
  void Text(std::u16string_view text);
  void Utf8(std::u16string_view text);
  void Content(const std::vector<Inline>& unit);
  // What a unit's or group's context group and note show beyond the context's own fields.
  struct ContextTexts {
    std::u16string place, at, note;
    bool tag = false;  // an attribute's tag is shown
  };
  static ContextTexts TextsOf(const ValueContext& context);
  // The context group and the note of a unit or group.
  void Context(const ValueContext& context, const std::string& id, const ContextTexts& texts);
  // The Plain... ones append to raw_ what libxml2 would write, and say false where a text needs
  // escaping (raw_ is then of no use).
  bool PlainText(std::u16string_view text);
  bool PlainContent(const std::vector<Inline>& unit);
  bool PlainContext(const ValueContext& context, const std::string& id, const ContextTexts& texts);
  bool PlainUnit(const std::string& id, const ValueUnit& unit, const ValueContext& context,
                 const ContextTexts& texts, bool resname, const EarlierMatch& match);
  void WriteRaw();
  // One <trans-unit> with its context; resname, the object's handle, on a unit that is the
  // whole value (a paragraph's unit leaves it to its group).
  void Unit(const std::string& id, const ValueUnit& unit, const ValueContext& context,
            const ContextTexts& texts, bool resname);
  // The earlier translation carried into a unit, counted for the log; none without --reuse.
  EarlierMatch Carried(const std::vector<Inline>& content);
  void AltTrans(const EarlierMatch& match);

  std::string path_;
  bool copy_source_ = false;
  std::shared_ptr<const CodePage> page_;  // the drawing's code page, for %%nnn
  std::unique_ptr<FileWriter> out_;
  Utf16Writer& trans2_;
  Host& host_;
  xmlTextWriter* xml_ = nullptr;
  std::exception_ptr write_failure_;
  std::deque<SegmentText> segments_;  // segments whose value has not come yet
  std::string utf8_;
  std::string raw_;  // a unit or context group as written
  const EarlierTranslations* earlier_ = nullptr;
  CarryTally* tally_ = nullptr;
  std::u16string handle_;      // of the value whose units are being written
  std::uint64_t written_ = 0;  // bytes handed to out_
  // Without a source language given, the file is started as en-US and the attribute, at
  // language_at_, rewritten on Close when the texts are written in another script.
  bool language_from_texts_ = false;
  std::uint64_t language_at_ = 0;
  ScriptTally scripts_;
};

}  // namespace verbadraft::xliff
