// Starting other programs: opening a file in the desktop's text editor.
//
// Provides: xdg-open started with posix_spawnp and an argument list (never a shell, never a
// command string), detached from our process group; a helper thread reaps it, so no zombie is
// left. Leaves out: waiting for the editor, its exit status, any other program.
#pragma once

#include <string>

namespace tarvolis {

// Opens the file in the system text editor. The path is made absolute first. False when the
// file does not exist or xdg-open could not be started.
bool OpenInTextEditor(const std::string& path);

}  // namespace tarvolis
