/*
 * Splits the pattern list on ";" and tests the name against each trimmed pattern in turn, with
 * letters case-folded and a backtracking matcher.
 */
#include "shell/wildcard.h"

#include <QList>

namespace verbadraft::shell {

namespace {

bool SameLetter(QChar a, QChar b) { return a.toCaseFolded() == b.toCaseFolded(); }

// One pattern against the whole name; the classic backtracking over the last "*".
bool MatchOne(QStringView name, QStringView pattern) {
  // star holds the last "*" seen and resume the name position it began absorbing from; on a
  // mismatch that "*" takes one more character and matching restarts just after it.
  qsizetype n = 0, p = 0, star = -1, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() &&
        (pattern[p] == u'?' || (pattern[p] != u'*' && SameLetter(pattern[p], name[n])))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      resume = n;
    } else if (star >= 0) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace

bool MatchesWildcard(QStringView name, QStringView patterns) {
  bool any_pattern = false;
  for (QStringView pattern : patterns.split(u';')) {
    pattern = pattern.trimmed();
    if (pattern.isEmpty()) continue;
    any_pattern = true;
    if (MatchOne(name, pattern)) return true;
  }
  // True only when every pattern was blank.
  return !any_pattern;
}

}  // namespace verbadraft::shell
