// The one way out of the program: stops the listeners and the probe engine, then ends the
// process with exit code 0 without running static destructors under live threads.
#pragma once

namespace tarvolis {

[[noreturn]] void ExitProgram();

}  // namespace tarvolis
