// Entry point of the screen test binaries. The program under test is always started inside an
// isolated network namespace by the screen harness; this binary itself sends nothing.
#include <gtest/gtest.h>
#include "app/wiring.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  tarvolis::ConnectLayers();
  return RUN_ALL_TESTS();
}
