// What the fuzz targets share: a host that answers every question with Yes and keeps the boxes,
// and a folder of their own where the runs write their files, as the window's runs would.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "roundtrip/host.h"
#include "roundtrip/runs.h"

namespace verbadraft::fuzz {

class QuietHost : public Host {
 public:
  std::string log;
  std::vector<std::string> boxes;

  void HideCloseButton() override {}
  void ShowCloseButton() override {}
  void StartLog(std::string_view heading) override { log = heading; }
  void AppendLog(std::string_view piece) override { log += piece; }
  void ShowStatus() override {}
  void RepaintStatus() override {}
  void HideStatus() override {}
  void MessageBox(std::string_view text, std::string_view, Icon) override {
    boxes.emplace_back(text);
  }
  bool AskYesNo(std::string_view, std::string_view, Icon) override { return true; }
  // Every kind of object is extracted, so that every text of the input is exercised; the
  // rebuild writes the translations as they are.
  bool Option(Flag flag) override {
    return flag == Flag::kMText || flag == Flag::kDText || flag == Flag::kOthers ||
           flag == Flag::kAnnotations;
  }
  std::string FontName() override { return {}; }
  std::string StyleFontName() override { return {}; }
  void RefreshRightList() override {}
};

// A folder of this process under the system's temporary folder, emptied for each input.
inline const std::filesystem::path& WorkFolder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() /
                ("verbadraft-fuzz-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return folder;
}

inline void Clear(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    std::filesystem::remove_all(entry.path());
}

inline void Write(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A broken property: what the fuzzer reports as a finding, with the run's log.
[[noreturn]] inline void Broken(const char* what, const QuietHost& host) {
  std::fprintf(stderr, "%s\nlog:\n%s\n", what, host.log.c_str());
  for (const auto& box : host.boxes) std::fprintf(stderr, "box: %s\n", box.c_str());
  std::abort();
}

#ifdef VERBADRAFT_FUZZ_DRAWING
// The fixed drawing of the rebuild targets and its trans2 file, extracted by host.
struct Fixed {
  std::string drawing, trans2;
};
inline Fixed ExtractFixed(QuietHost& host) {
  const std::filesystem::path& folder = WorkFolder();
  Clear(folder);
  std::filesystem::copy_file(VERBADRAFT_FUZZ_DRAWING, folder / "d.dxf");
  if (!ExtractText(host, {folder.string(), {"d.dxf"}}).ok())
    Broken("the fixed drawing was refused", host);
  return Fixed{Read(folder / "d.dxf"), Read(folder / "d-trans2.txt")};
}
#endif

}  // namespace verbadraft::fuzz
