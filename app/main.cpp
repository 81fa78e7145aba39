// The tarvolis executable: the program's folder becomes the working directory, then the core
// runs the program until it ends itself.
#include "core/app_main.h"
#include "platform/files.h"

int main() {
  tarvolis::ChangeToAppDir();
  tarvolis::ApplicationMain();
  return 0;
}
