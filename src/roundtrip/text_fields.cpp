#include "roundtrip/text_fields.h"

#include <algorithm>

#include "codec/codec.h"
#include "codec/error.h"
#include "roundtrip/field_codes.h"
#include "roundtrip/streams.h"

namespace verbadraft {

namespace {

// The chunks of a field's code and value strings, as CAD programs write them.
constexpr std::size_t kFieldChunk = 250;

constexpr std::u16string_view kPlaceholderStart = u"%<\\_FldIdx ";

// Cuts text into chunks of kFieldChunk characters, never a character above U+FFFF in two.
std::vector<std::u16string_view> Chunks(std::u16string_view text) {
  std::vector<std::u16string_view> out;
  while (text.size() > kFieldChunk) {
    std::size_t n = kFieldChunk;
    if (text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
    out.push_back(text.substr(0, n));
    text.remove_prefix(n);
  }
  out.push_back(text);
  return out;
}

std::string CodeLineLike(const std::string& model, int code) {
  const std::string digits = std::to_string(code);
  return model.size() > digits.size() ? std::string(model.size() - digits.size(), ' ') + digits
                                      : digits;
}

}  // namespace

TextFields::TextFields(FileWriter& out, const DrawingHeader& header, ObjectReview* review)
    : out_(out), header_(header), review_(review) {}

std::u16string TextFields::Decode(std::string_view bytes) const {
  return Decodificar(bytes, header_.version, *header_.ansi);
}

std::string TextFields::Encode(std::u16string_view text) const {
  std::string out;
  CodificarHeldAppend(text, header_.version, *header_.ansi, out);
  return out;
}

void TextFields::EndObject() {
  if (object_ == "MTEXT" && !xdictionary_.empty() && has_value_ && !text_changed_)
    by_xdictionary_[xdictionary_] = {handle_, layer_, value_offset_};
  // A dictionary's entries are all seen: the link to it is let go of.
  if (object_ == "DICTIONARY") {
    by_xdictionary_.erase(handle_);
    by_field_dictionary_.erase(handle_);
  }
  object_.clear();
  handle_.clear();
  layer_.clear();
  xdictionary_.clear();
  entry_.clear();
  in_xdictionary_ = has_value_ = text_changed_ = false;
}

void TextFields::See(int code, std::string_view value) {
  if (code == 0) {
    EndObject();
    object_.assign(value);
    in_text_ = object_ == "MTEXT";
    follows_ = in_text_ || object_ == "DICTIONARY";
    return;
  }
  if (code == 5 && handle_.empty()) handle_.assign(value);
  if (in_text_) {
    if (code == 102) in_xdictionary_ = value == "{ACAD_XDICTIONARY";
    if (code == 360 && in_xdictionary_) xdictionary_.assign(value);
    if (code == 8) layer_.assign(value);
    return;
  }
  if (object_ != "DICTIONARY") return;
  // A dictionary's entries: a name (code 3), then the object it names (350 or 360).
  if (code == 3) {
    entry_.assign(value);
    return;
  }
  if (code != 350 && code != 360) return;
  if (auto it = by_xdictionary_.find(handle_); it != by_xdictionary_.end()) {
    if (entry_ == "ACAD_FIELD") by_field_dictionary_[std::string(value)] = it->second;
  } else if (auto f = by_field_dictionary_.find(handle_); f != by_field_dictionary_.end()) {
    if (entry_ == "TEXT") by_field_[std::string(value)] = f->second;
  }
}

std::u16string TextFields::ReadText(std::uint64_t offset) {
  // The paragraph text's groups from the first as written: its code-3 chunks and its code-1
  // value.
  out_.Sync();
  if (!written_.is_open()) written_.open(PathOf(out_.path()), std::ios::binary);
  written_.clear();
  written_.seekg(static_cast<std::streamoff>(offset));
  std::string bytes, line;
  auto next = [&](std::string& l) {
    if (!std::getline(written_, l)) return false;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    return true;
  };
  while (next(line)) {
    const int code = GroupCode(line);
    if ((code != 3 && code != 1) || !next(line)) break;
    bytes += line;
  }
  return Decode(bytes);
}

void TextFields::Rewrite(std::vector<Group>& object) {
  std::string handle;
  for (const Group& g : object)
    if (g.code == 5) {
      handle = g.value;
      break;
    }
  const auto found = by_field_.find(handle);
  if (found == by_field_.end()) return;
  const Text text = found->second;
  by_field_.erase(found);

  // The evaluator, the template's groups (codes 2 and 3 up to the child count, code 90), the
  // cached string value (codes 2 and 1 after ACFD_FIELD_VALUE and its data type 4) and the
  // value as shown (301, with its length 98).
  std::size_t at = 0;
  while (at < object.size() && !(object[at].code == 1 && object[at].value == "_text")) ++at;
  if (at == object.size()) return;
  std::vector<std::size_t> code_groups, value_groups;
  std::size_t i = at + 1;
  for (; i < object.size() && object[i].code != 90; ++i)
    if (object[i].code == 2 || object[i].code == 3) code_groups.push_back(i);
  if (code_groups.empty()) return;
  std::ptrdiff_t shown = -1, shown_length = -1;
  for (; i < object.size(); ++i) {
    if (object[i].code == 7 && object[i].value == "ACFD_FIELD_VALUE") {
      std::size_t k = i + 1;
      bool string_value = false;
      for (; k < object.size() && object[k].code != 94; ++k) {
        if (object[k].code == 90)
          string_value = object[k].value.find_first_not_of(' ') != std::string::npos &&
                         object[k].value.substr(object[k].value.find_first_not_of(' ')) == "4";
        if (string_value && (object[k].code == 1 || object[k].code == 2)) value_groups.push_back(k);
      }
      i = k;
    } else if (object[i].code == 301) {
      shown = static_cast<std::ptrdiff_t>(i);
    } else if (object[i].code == 98) {
      shown_length = static_cast<std::ptrdiff_t>(i);
    }
  }
  std::u16string code, value;
  for (std::size_t g : code_groups) code += Decode(object[g].value);
  for (std::size_t g : value_groups) value += Decode(object[g].value);
  if (value.empty() && shown >= 0) value = Decode(object[static_cast<std::size_t>(shown)].value);

  const std::u16string translation = ReadText(text.value_offset);
  std::vector<std::u16string> pieces, indices;
  SplitFieldTemplate(code, pieces, indices);
  // The source's text is the field's cached value; a text that reads as it does is untouched.
  if (translation == value || (indices.empty() && translation == code)) return;

  // Each child's value: what stands in the source between the template's pieces around it.
  std::vector<FieldSpan> spans;
  std::vector<std::u16string> children(indices.size());
  if (ChildSpans(pieces, value, spans))
    for (std::size_t c = 0; c < spans.size(); ++c)
      children[c] = value.substr(spans[c].start, spans[c].size);

  // Extraction kept each child's value as a code: the translation holds it where the translator
  // left the code, in any order. Each child takes the first place of its value that no other
  // child has taken.
  std::vector<std::pair<std::size_t, std::size_t>> places;  // place in the translation, child
  for (std::size_t c = 0; c < indices.size(); ++c) {
    std::size_t place = std::u16string::npos;
    for (std::size_t from = 0; !children[c].empty();) {
      place = translation.find(children[c], from);
      if (place == std::u16string::npos) break;
      const bool claimed = std::any_of(places.begin(), places.end(), [&](const auto& p) {
        return place < p.first + children[p.second].size() && p.first < place + children[c].size();
      });
      if (!claimed) break;
      from = place + 1;
    }
    if (place != std::u16string::npos && !children[c].empty()) {
      places.emplace_back(place, c);
    } else if (review_ != nullptr) {
      review_->FieldLost(Decode(text.handle), Decode(text.layer), translation,
                         children[c].empty() ? u"%<\\_FldIdx " + indices[c] + u">%" : children[c]);
    }
  }
  std::sort(places.begin(), places.end());

  // The translation, each child's placeholder in place of its value.
  std::u16string rebuilt;
  std::size_t taken = 0;
  for (const auto& [place, c] : places) {
    rebuilt += translation.substr(taken, place - taken);
    rebuilt += kPlaceholderStart;
    rebuilt += indices[c];
    rebuilt += u">%";
    taken = place + children[c].size();
  }
  rebuilt += translation.substr(taken);

  // The groups written afresh, chunked as they were: the template as code-3 chunks ending in
  // code 2, the cached value as code-2 chunks ending in code 1.
  std::vector<Group> out;
  auto chunked = [&](std::u16string_view text_value, const Group& model, int chunk_code,
                     int last_code) {
    const std::vector<std::u16string_view> chunks = Chunks(text_value);
    for (std::size_t c = 0; c < chunks.size(); ++c) {
      const int group_code = c + 1 == chunks.size() ? last_code : chunk_code;
      out.push_back({CodeLineLike(model.code_line, group_code), Encode(chunks[c]), group_code});
    }
  };
  for (std::size_t g = 0; g < object.size(); ++g) {
    if (!code_groups.empty() && g == code_groups.front()) {
      chunked(rebuilt, object[g], 3, 2);
    } else if (std::find(code_groups.begin(), code_groups.end(), g) != code_groups.end()) {
      continue;
    } else if (!value_groups.empty() && g == value_groups.front()) {
      chunked(translation, object[g], 2, 1);
    } else if (std::find(value_groups.begin(), value_groups.end(), g) != value_groups.end()) {
      continue;
    } else if (static_cast<std::ptrdiff_t>(g) == shown) {
      out.push_back({object[g].code_line, Encode(translation), 301});
    } else if (static_cast<std::ptrdiff_t>(g) == shown_length) {
      out.push_back({object[g].code_line, std::to_string(translation.size()), 98});
    } else {
      out.push_back(std::move(object[g]));
    }
  }
  object = std::move(out);
}

}  // namespace verbadraft
