// Whether a file the runs are about to replace is held by another program. Only then do the runs
// tell the user to close that program; every other failure is told by its own cause.
#pragma once

#include <string>
#include <system_error>

namespace verbadraft {

// True when another program holds a lock on the file (a CAD program or editor that locks what
// it has open). A file that does not exist or cannot be opened is held by nobody.
bool LockedByAnotherProgram(const std::string& path);

// True when a failure to open, write or replace a file means that another program has it open:
// a sharing or lock violation on Windows, a busy file elsewhere.
bool MeansHeldByAnotherProgram(const std::error_code& error);

// Throws Error::Held when the file is locked by another program.
void RefuseHeldTarget(const std::string& path);

}  // namespace verbadraft
