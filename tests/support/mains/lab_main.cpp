// Entry point of the lab test binaries: refuses to run anywhere but the lab's scanner namespace,
// so no probe ever leaves on the machine's own network.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "app/wiring.h"
#include "tests/support/lab_guard.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  bool listing = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) listing = true;
  if (!listing && !tarvolis::test::InLabScannerNamespace()) {
    std::fprintf(stderr, "refusing to run: not inside the lab's scanner namespace (use tools/lab run)\n");
    return 2;
  }
  tarvolis::ConnectLayers();
  return RUN_ALL_TESTS();
}
