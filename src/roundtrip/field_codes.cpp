#include "roundtrip/field_codes.h"

#include "roundtrip/group_code_lines.h"
#include "roundtrip/streams.h"

namespace verbadraft {

namespace {

constexpr std::u16string_view kPlaceholderStart = u"%<\\_FldIdx ";
constexpr std::string_view kPlaceholderBytes = "%<\\_FldIdx ";

}  // namespace

void SplitFieldTemplate(std::u16string_view code, std::vector<std::u16string>& pieces,
                        std::vector<std::u16string>& indices) {
  pieces.assign(1, std::u16string());
  indices.clear();
  std::size_t at = 0;
  while (at < code.size()) {
    const std::size_t start = code.find(kPlaceholderStart, at);
    const std::size_t end = start == std::u16string_view::npos
                                ? start
                                : code.find(u">%", start + kPlaceholderStart.size());
    if (end == std::u16string_view::npos) {
      pieces.back() += code.substr(at);
      break;
    }
    pieces.back() += code.substr(at, start - at);
    indices.emplace_back(
        code.substr(start + kPlaceholderStart.size(), end - start - kPlaceholderStart.size()));
    pieces.emplace_back();
    at = end + 2;
  }
}

bool ChildSpans(const std::vector<std::u16string>& pieces, std::u16string_view text,
                std::vector<FieldSpan>& spans) {
  spans.clear();
  if (pieces.empty() || !text.starts_with(pieces.front())) return false;
  std::size_t from = pieces.front().size();
  for (std::size_t p = 1; p < pieces.size(); ++p) {
    // The last piece ends the text; any other is the first of its kind after the value before.
    const std::size_t next = p + 1 < pieces.size() ? text.find(pieces[p], from)
                             : text.ends_with(pieces[p]) && text.size() - pieces[p].size() >= from
                                 ? text.size() - pieces[p].size()
                                 : std::u16string_view::npos;
    if (next == std::u16string_view::npos) return false;
    spans.push_back({from, next - from});
    from = next + pieces[p].size();
  }
  return true;
}

FieldTemplates GatherFieldTemplates(ByteLineReader& in) {
  FieldTemplates templates;
  // From an extension dictionary's ACAD_FIELD entry to its field dictionary, from that one's
  // TEXT entry to the "_text" field: each by the handle it leads to, with the handle of the
  // object the extension dictionary belongs to. A link is let go of once followed.
  std::unordered_map<std::string, std::string> field_dictionaries, fields;
  std::string name, handle, owner, entry, code_bytes;
  bool in_group = false, text_field = false, in_template = false;
  auto finish = [&] {
    if (text_field && code_bytes.find(kPlaceholderBytes) != std::string::npos) {
      if (auto f = fields.find(handle); f != fields.end()) {
        templates[f->second] = std::move(code_bytes);
        fields.erase(f);
      }
    }
    name.clear(), handle.clear(), owner.clear(), entry.clear(), code_bytes.clear();
    in_group = text_field = in_template = false;
  };
  // The sections before the OBJECTS section are skipped by a search for its name, which stands
  // on a value line: the line after it is a group code. A text that reads "OBJECTS" leads into
  // objects of no kind followed here, up to its section's end, and the search goes on.
  std::string_view line;
  bool code_position = true;
  int code = -1;
  bool searching = true;
  while (searching ? in.SkipToLine("OBJECTS") && in.Next(line) : in.Next(line)) {
    if (searching) {
      searching = false;
      code_position = true;
      continue;
    }
    code_position = !code_position;
    if (!code_position) {
      code = GroupCode(line);
      continue;
    }
    if (code == 0) {
      finish();
      name = TrimBlanks(line);
      if (name == "EOF") break;
      searching = name == "ENDSEC";
      continue;
    }
    if (name != "DICTIONARY" && name != "FIELD") continue;
    switch (code) {
      case 5:
        if (handle.empty()) handle = TrimBlanks(line);
        break;
      case 102:
        in_group = !line.empty() && line.front() == '{';
        break;
      case 330:
        if (!in_group && owner.empty()) owner = TrimBlanks(line);
        break;
      case 1:
        if (name == "FIELD" && !text_field && fields.count(handle) > 0 && line == "_text")
          text_field = in_template = true;
        break;
      case 2:
      case 3:
        if (in_template) {
          code_bytes.append(line);
        } else if (name == "DICTIONARY" && code == 3) {
          entry.assign(line);
        }
        break;
      case 90:
        in_template = false;  // the template ends with the child count
        break;
      case 350:
      case 360:
        if (name != "DICTIONARY") break;
        if (entry == "ACAD_FIELD" && !owner.empty()) {
          field_dictionaries[std::string(TrimBlanks(line))] = owner;
        } else if (entry == "TEXT") {
          if (auto d = field_dictionaries.find(handle); d != field_dictionaries.end()) {
            fields[std::string(TrimBlanks(line))] = d->second;
            field_dictionaries.erase(d);
          }
        }
        break;
      default:
        break;
    }
  }
  finish();
  return templates;
}

const std::vector<FieldSpan>& FieldCodes::Spans(
    std::u16string_view value, const std::function<std::u16string(const std::string&)>& decode) {
  spans_.clear();
  // A text field hangs from the paragraph text's extension dictionary.
  if (!named_ || !mtext_ || handle_.empty() || !xdictionary_) return spans_;
  if (!gathered_) {
    gathered_ = true;
    templates_ = gather_();
  }
  const auto found = templates_.find(std::string(TrimBlanks(std::string_view(handle_))));
  if (found == templates_.end()) return spans_;
  SplitFieldTemplate(decode(found->second), pieces_, indices_);
  templates_.erase(found);  // a text is cut once
  if (indices_.empty() || !ChildSpans(pieces_, value, spans_)) {
    spans_.clear();
    return spans_;
  }
  // A child that shows nothing leaves nothing to keep.
  std::erase_if(spans_, [](const FieldSpan& s) { return s.size == 0; });
  return spans_;
}

}  // namespace verbadraft
