#include "app/exit_program.h"

#include <unistd.h>

#include <cstdio>

#include "probes/dhcp_listener.h"
#include "probes/engine_core.h"
#include "probes/passive_listener.h"

namespace tarvolis {

void ExitProgram() {
  DhcpListenerStop();
  PassiveListenerStop();
  ProbeEngineShutdown();
  std::fflush(nullptr);
  _exit(0);
}

}  // namespace tarvolis
