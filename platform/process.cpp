// Opening a file in the desktop's text editor through xdg-open, without a shell.
#include "platform/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <thread>

#include "base/thread_start.h"
#include "platform/files.h"

extern char** environ;

namespace tarvolis {

bool OpenInTextEditor(const std::string& path) {
  if (FileType(path) != kFileRegular) return false;
  // An absolute path always starts with "/", so it can never be read as an option.
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return false;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return false;
  }
  // The editor's chatter must not reach our standard output, and it must outlive a Ctrl-C
  // sent to our process group.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);

  char program[] = "xdg-open";
  char* argv[] = {program, resolved, nullptr};
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program, &actions, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;

  // xdg-open returns once the editor is started; reap it so no zombie is left.
  // Without a thread the child stays a zombie until we exit; the editor still opens.
  StartDetachedThread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  });
  return true;
}

}  // namespace tarvolis
