// Counts as the log and the report page show them.
#pragma once

#include <unicode/uversion.h>

#include <cstdint>
#include <memory>
#include <string>

U_NAMESPACE_BEGIN
class DecimalFormat;
U_NAMESPACE_END

namespace verbadraft {

// The pattern "#,##0" with the grouping separator of an ICU locale ("en", "es_ES"; empty for
// ICU's default locale): the locale's own pattern would leave 1234 ungrouped in Spanish.
class CountFormat {
 public:
  // Throws Error when the number format of the locale cannot be made.
  explicit CountFormat(const std::string& locale);
  ~CountFormat();
  std::string operator()(std::int64_t n) const;
  // A number given in hundredths, with the decimals it needs ("1,234.5").
  std::string Hundredths(std::int64_t n) const;

 private:
  std::unique_ptr<icu::DecimalFormat> format_, decimals_;
};

}  // namespace verbadraft
