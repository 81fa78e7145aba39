// The whole life of the program on the main thread: start-up, then scan cycles until the user
// quits through ExitProgram.
#pragma once

namespace tarvolis {

// Runs once; a second call returns at once. In normal use it never returns: the program ends
// through ExitProgram.
void ApplicationMain();

}  // namespace tarvolis
