// The hand-off to Word: a ".doc" copy of each selected trans1 file, opened by the system.
#pragma once

#include <QUrl>
#include <functional>

#include "roundtrip/host.h"

namespace verbadraft::shell {

// Reminds the user to save the translation back as Unicode text, then copies each selected
// file to its name less the last four characters plus ".doc", replacing an earlier copy, and
// asks the system to open the copy through open (which tells the user when the system cannot).
// A copy that cannot be made is reported with its cause and the other files are still handed
// over. XLIFF files are not handed over: a box says that they belong in a CAT tool.
void HandOffToWord(Host& host, const FileSelection& selection,
                   const std::function<void(const QUrl& copy)>& open);

}  // namespace verbadraft::shell
