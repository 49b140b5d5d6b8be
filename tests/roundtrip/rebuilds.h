// What the reconstruction tests share: a trans1/trans2 pair written and rebuilt in a
// temporary folder, with the header and the end a trans2 file must have.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "roundtrip/runs.h"
#include "support/files.h"
#include "support/recording_host.h"

namespace verbadraft::testing {

inline std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Rebuilds floor-trans.dxf from the given trans1 and trans2 texts; returns the drawing.
inline std::string Rebuild(const TempDir& dir, const std::string& trans1, const std::string& trans2,
                           RecordingHost& host) {
  WriteUtf16(dir / "floor-trans1.txt", trans1);
  WriteUtf16(dir / "floor-trans2.txt", trans2);
  ReconstructDxf(host, {dir.str(), {"floor-trans1.txt"}});
  return ReadBytes(dir / "floor-trans.dxf");
}

// The end of the drawing that every trans2 file must have.
inline const std::string kEof = "  0\r\nEOF\r\n";

// Rebuilds a drawing whose trans2 file holds the given groups and its end; returns the drawing
// without its end.
inline std::string Rebuild(const std::string& trans1, const std::string& trans2,
                           const std::string& font = "") {
  TempDir dir;
  RecordingHost host;
  host.flags[Flag::kReplaceFont] = true;
  host.font = font;
  std::string out = Rebuild(dir, trans1, trans2 + kEof, host);
  EXPECT_TRUE(out.ends_with(kEof)) << out;
  return out.substr(0, out.size() - std::min(out.size(), kEof.size()));
}

// The header lines of a trans2 file that names its drawing's version and code page.
inline std::string Header(const std::string& version, const std::string& codepage = "ANSI_1252") {
  return Join({"  9", "$ACADVER", "  1", version, "  9", "$DWGCODEPAGE", "  3", codepage});
}

// Rebuilds the header, the given lines and the drawing's end; returns what stands between the
// header and the end.
inline std::string RebuildBelow(const std::string& header, const std::string& trans1,
                                const std::string& lines, RecordingHost& host) {
  TempDir dir;
  std::string out = Rebuild(dir, trans1, header + lines + kEof, host);
  EXPECT_EQ(out.substr(0, header.size()), header);
  EXPECT_TRUE(out.ends_with(kEof)) << out;
  if (out.size() < header.size() + kEof.size()) return out;
  return out.substr(header.size(), out.size() - header.size() - kEof.size());
}

}  // namespace verbadraft::testing
