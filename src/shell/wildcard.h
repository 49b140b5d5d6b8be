// The file lists' pattern rule: "*" and "?" wildcards, several patterns separated by ";",
// letters matched without regard to case.
#pragma once

#include <QString>
#include <QStringView>

namespace verbadraft::shell {

// True when the name matches one of the patterns. Blanks around each pattern are ignored; a
// pattern text with no pattern in it (empty, or only ";" and blanks) matches every name.
bool MatchesWildcard(QStringView name, QStringView patterns);

}  // namespace verbadraft::shell
