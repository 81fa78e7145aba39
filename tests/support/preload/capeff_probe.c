/* A library that, once loaded into a process, appends that process's effective capabilities
 * ("pid CapEff-hex") to the file named by CAPEFF_PROBE_OUT. Loaded through LD_PRELOAD or
 * SDL_DYNAMIC_API by the capability test: it must never run with a capability. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

__attribute__((constructor)) static void WriteCapEff(void) {
  const char* out = getenv("CAPEFF_PROBE_OUT");
  if (!out) out = "/tmp/capeff-probe.out";
  FILE* status = fopen("/proc/self/status", "r");
  char line[256], value[64] = "unknown";
  while (status && fgets(line, sizeof line, status))
    if (strncmp(line, "CapEff:", 7) == 0) sscanf(line + 7, "%63s", value);
  if (status) fclose(status);
  int fd = open(out, O_WRONLY | O_CREAT | O_APPEND, 0666);
  if (fd < 0) return;
  dprintf(fd, "%d %s\n", (int)getpid(), value);
  close(fd);
}
