// The environment that a start with file capabilities removes.
#include "probes/privileged_sockets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvolis {
namespace {

// Twenty entries go in: thirteen must go and seven must stay, so the count and the kept list check
// each other. The bare entry SDL has no equals sign and no value, and it has to survive although
// SDL_DYNAMIC_API is removed.
TEST(PrivilegedSockets, CodeLoadingVariablesAreRemovedAndTheRestKeptInOrder) {
  std::vector<std::string> entries = {
      "HOME=/home/u",          "SDL_DYNAMIC_API=/tmp/x.so", "LD_PRELOAD=/tmp/x.so",
      "DISPLAY=:0",            "LIBGL_DRIVERS_PATH=/tmp",   "MESA_LOADER_DRIVER_OVERRIDE=x",
      "__EGL_VENDOR_LIBRARY_FILENAMES=/tmp/v.json",         "GBM_BACKENDS_PATH=/tmp",
      "ALSA_CONFIG_PATH=/tmp/a.conf",                       "LADSPA_PATH=/tmp",
      "FONTCONFIG_FILE=/tmp/f.conf",                        "GCONV_PATH=/tmp",
      "OPENSSL_CONF=/tmp/o.cnf", "XAUTHORITY=/home/u/.Xauthority", "WAYLAND_DISPLAY=wayland-0",
      "SDL", "LANG=it_IT.UTF-8", "LIBDECOR_PLUGIN_DIR=/tmp", "VK_ICD_FILENAMES=/tmp/i.json",
      "TARVOLIS_INSTALLATION=/etc/tv.conf"};
  std::vector<char*> env;
  // The array borrows pointers into the strings of entries, so entries must neither grow nor be
  // reassigned while env is in use.
  for (std::string& e : entries) env.push_back(e.data());
  env.push_back(nullptr);
  EXPECT_EQ(RemoveCodeLoadingEnvironment(env.data()), 13);
  std::vector<std::string> kept;
  // This walks the same array after the call, so the survivors must have been moved together in
  // place, with the null pointer right behind the last one.
  for (char** e = env.data(); *e; ++e) kept.push_back(*e);
  EXPECT_EQ(kept, (std::vector<std::string>{"HOME=/home/u", "DISPLAY=:0",
                                            "XAUTHORITY=/home/u/.Xauthority",
                                            "WAYLAND_DISPLAY=wayland-0", "SDL", "LANG=it_IT.UTF-8",
                                            "TARVOLIS_INSTALLATION=/etc/tv.conf"}));
  // A name is compared whole: a variable that only begins like a listed one stays.
  EXPECT_FALSE(IsCodeLoadingVariable("GCONV_PATHS=x"));
  // The bare name is accepted too, without an equals sign or value.
  EXPECT_TRUE(IsCodeLoadingVariable("GCONV_PATH"));
}

}  // namespace
}  // namespace tarvolis
