/*
 * Builds two ICU formatters on one locale's decimal symbols, "#,##0" for whole counts and
 * "#,##0.##" for hundredths, and returns their text as UTF-8. An empty locale takes ICU's default,
 * and any failing step throws.
 */
#include "count/number_format.h"

#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>

#include "codec/error.h"

namespace verbadraft {

CountFormat::CountFormat(const std::string& locale) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale where =
      locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
  auto symbols = std::make_unique<icu::DecimalFormatSymbols>(where, status);
  if (U_SUCCESS(status)) {
    // decimals_ adopts a copy because each DecimalFormat takes ownership of the symbols it is
    // given, and the original is released to format_ below.
    decimals_ = std::make_unique<icu::DecimalFormat>(
        icu::UnicodeString(u"#,##0.##"), new icu::DecimalFormatSymbols(*symbols), status);
  }
  if (U_SUCCESS(status)) {
    format_ = std::make_unique<icu::DecimalFormat>(icu::UnicodeString(u"#,##0"), symbols.release(),
                                                   status);
  }
  if (U_FAILURE(status))
    throw Error("The number format of the locale \"" + locale + "\" cannot be made (" +
                u_errorName(status) + ")");
}

CountFormat::~CountFormat() = default;

std::string CountFormat::operator()(std::int64_t n) const {
  icu::UnicodeString text;
  format_->format(n, text);
  std::string s;
  text.toUTF8String(s);
  return s;
}

std::string CountFormat::Hundredths(std::int64_t n) const {
  icu::UnicodeString text;
  // 123450 hundredths is 1234.5, shown with at most two decimals, e.g. "1,234.5" in English.
  decimals_->format(static_cast<double>(n) / 100.0, text);
  std::string s;
  text.toUTF8String(s);
  return s;
}

}  // namespace verbadraft
