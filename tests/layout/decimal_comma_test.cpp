// The window runs under the user's locale, where the C library reads and writes "0,7": the
// rebuild with fitting (text pair and XLIFF), its check report and the preview of the rebuilt
// drawing must come out byte for byte as under the C locale.
#include "support/decimal_comma.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "drawing/drawing.h"
#include "layout/review.h"
#include "roundtrip/runs.h"
#include "support/files.h"
#include "support/recording_host.h"
#include "xliff/xliff.h"

namespace verbadraft::layout {
namespace {

using verbadraft::testing::Lines;
using verbadraft::testing::ReadBytes;
using verbadraft::testing::RecordingHost;
using verbadraft::testing::TempDir;
using verbadraft::testing::WriteBytes;
using verbadraft::testing::WriteUtf16;

// A recording host with fitting switched on for every run and XLIFF output only when asked; it
// gives the runs the project's review and XLIFF formats.
class FittingHost : public RecordingHost {
 public:
  explicit FittingHost(bool xliff) {
    flags[Flag::kFit] = true;
    flags[Flag::kXliff] = xliff;
  }
  const ReviewFormat* Review() override { return &layout::Review(); }
  const XliffFormat* Xliff() override { return &xliff::Format(); }
};

// A style narrowed to 0.8, a text narrowed to 0.9 already, a plain label and paragraph texts
// with a wrapping width: every number the fitting reads and writes has decimals.
const std::string kDrawing = Lines({"  0", "SECTION",
                                    "  2", "HEADER",
                                    "  9", "$ACADVER",
                                    "  1", "AC1021",
                                    "  0", "ENDSEC",
                                    "  0", "SECTION",
                                    "  2", "TABLES",
                                    "  0", "TABLE",
                                    "  2", "STYLE",
                                    "  0", "STYLE",
                                    "  2", "Standard",
                                    " 70", "0",
                                    " 40", "0.0",
                                    " 41", "0.8",
                                    "  3", "DejaVuSans.ttf",
                                    "  4", "",
                                    "  0", "ENDTAB",
                                    "  0", "ENDSEC",
                                    "  0", "SECTION",
                                    "  2", "ENTITIES",
                                    "  0", "TEXT",
                                    "  5", "20",
                                    "100", "AcDbEntity",
                                    "  8", "0",
                                    "100", "AcDbText",
                                    " 10", "10.5",
                                    " 20", "20.25",
                                    " 40", "2.5",
                                    "  1", "Main Hall",
                                    " 41", "0.9",
                                    "  0", "TEXT",
                                    "  5", "21",
                                    "100", "AcDbEntity",
                                    "  8", "0",
                                    "100", "AcDbText",
                                    " 10", "40.5",
                                    " 20", "20.25",
                                    " 40", "2.5",
                                    "  1", "Kitchen",
                                    "  0", "MTEXT",
                                    "  5", "22",
                                    "100", "AcDbEntity",
                                    "  8", "0",
                                    "100", "AcDbMText",
                                    " 10", "0.5",
                                    " 20", "60.75",
                                    " 40", "2.5",
                                    " 41", "120.5",
                                    "  1", "Fire exit",
                                    "  0", "MTEXT",
                                    "  5", "23",
                                    "100", "AcDbEntity",
                                    "  8", "0",
                                    "100", "AcDbMText",
                                    " 10", "0.5",
                                    " 20", "80.75",
                                    " 40", "2.5",
                                    " 41", "30.5",
                                    " 90", "1",
                                    " 63", "1",
                                    " 45", "1.5",
                                    "  1", "General notes\\PAll dimensions in mm.",
                                    "  0", "ENDSEC",
                                    "  0", "EOF"});

// Five translations, one for each unit extraction numbers: the two labels, the single paragraph,
// then the two paragraphs the \P break makes of the last paragraph text. Most are longer than
// their sources, so the fitting has widths to narrow and to report.
const std::vector<std::string> kTranslations = {"Haupthalle", "Großküche", "Notausgang freihalten",
                                                "Allgemeine Hinweise", "Alle Maße in mm."};

// Everything one round trip produces; the defaulted == compares each of the four strings byte for
// byte.
struct Outputs {
  std::string log, drawing, report, picture;
  bool operator==(const Outputs&) const = default;
};

// Extracts, translates and rebuilds the drawing, and draws the rebuilt drawing's preview.
Outputs RoundTrip(bool xliff) {
  TempDir dir;
  WriteBytes(dir / "plan.dxf", kDrawing);
  FittingHost host(xliff);
  // The extraction runs under whatever locale is current, so its reading of the drawing's numbers
  // is tested too.
  EXPECT_TRUE(ExtractText(host, {dir.str(), {"plan.dxf"}}).ok()) << host.log;
  // The text pair is built from nothing, while the XLIFF file is the extracted one with targets
  // added.
  std::string trans1 = xliff ? ReadBytes(dir / "plan-trans1.xlf") : std::string();
  for (std::size_t i = 0; i < kTranslations.size(); ++i) {
    if (xliff) {
      // The units in order: each source gets its translation as a target.
      std::size_t at = 0;
      // Each pass moves past one more "</source>" (9 characters), so at ends right after the
      // source of unit i+1. For i = 1 it skips the first source and stops after the second.
      // Targets inserted earlier sit behind earlier sources and do not shift the count.
      for (std::size_t n = 0; n <= i; ++n) at = trans1.find("</source>", at) + 9;
      trans1.insert(at, "<target>" + kTranslations[i] + "</target>");
    } else {
      char id[32];
      // %06zu zero-pads the count from 1, giving "##000001##" for the first unit; 32 bytes hold
      // any such id.
      std::snprintf(id, sizeof id, "##%06zu##", i + 1);
      trans1 += std::string(id) + "\r\n" + kTranslations[i] + "\r\n";
    }
  }
  if (xliff) {
    WriteBytes(dir / "plan-trans1.xlf", trans1);
  } else {
    // The text pair goes out as UTF-16, as the rebuild reads it.
    WriteUtf16(dir / "plan-trans1.txt", trans1);
  }
  // Cleared so that the log compared is that of the rebuild alone.
  host.log.clear();
  // The result is not checked here: any difference shows in the outputs compared.
  ReconstructDxf(host, {dir.str(), {xliff ? "plan-trans1.xlf" : "plan-trans1.txt"}});
  Outputs out{
      host.log, ReadBytes(dir / "plan-trans.dxf"), ReadBytes(dir / "plan-trans-check.csv"), {}};
  // The preview reads the rebuilt drawing and its check report under the same locale, so its
  // number parsing is compared as well.
  const auto geometry = drawing::ReadDrawing(dir / "plan-trans.dxf");
  const auto findings = drawing::ReadCheckReport(dir / "plan-trans-check.csv");
  drawing::WriteSvg(geometry, findings, [&](std::string_view s) { out.picture += s; });
  // The log names the temporary folder; the rest must match.
  for (std::size_t at; (at = out.log.find(dir.str())) != std::string::npos;)
    out.log.replace(at, dir.str().size(), "DIR");
  return out;
}

// Each mode runs once under the C locale and once under the decimal comma locale. The outputs must
// be equal, and the plain run must report narrowing and a too-wide text so that decimals are
// really written.
TEST(DecimalComma, RebuildReportAndPreviewAreThoseOfTheCLocale) {
  for (bool xliff : {false, true}) {
    SCOPED_TRACE(xliff ? "XLIFF" : "text pair");
    const Outputs plain = RoundTrip(xliff);
    ASSERT_NE(plain.report.find(",narrowed,"), std::string::npos) << plain.report;
    ASSERT_NE(plain.report.find(",too-wide,"), std::string::npos) << plain.report;
    Outputs german;
    {
      // Scoped so that only the second round trip runs under the decimal comma locale.
      testing::DecimalCommaLocale locale;
      // A missing locale fails the test rather than comparing two runs under the C locale.
      ASSERT_TRUE(locale.taken()) << "no de_DE.UTF-8 locale could be made (Debian's locales)";
      german = RoundTrip(xliff);
    }
    EXPECT_EQ(german.drawing, plain.drawing);
    EXPECT_EQ(german.report, plain.report);
    EXPECT_EQ(german.picture, plain.picture);
    EXPECT_EQ(german.log, plain.log);
  }
}

}  // namespace
}  // namespace verbadraft::layout
