// The tarvolis executable: privilege is split off before anything else runs, the program's folder
// becomes the working directory, then the program runs until it ends itself.
#include "app/app_main.h"
#include "platform/files.h"
#include "probes/privileged_sockets.h"

namespace {

// Runs from .preinit_array: before the initialiser of any shared library (SDL, OpenGL, FreeType,
// the sound library) and before every C++ static constructor.
void SplitOffPrivilege(int, char**, char** envp) { tarvolis::StartPrivilegedSocketHelper(envp); }

__attribute__((section(".preinit_array"), used)) void (*const kSplitOffPrivilege)(int, char**, char**) =
    &SplitOffPrivilege;

}  // namespace

int main() {
  tarvolis::ChangeToAppDir();
  tarvolis::ApplicationMain();
  return 0;
}
