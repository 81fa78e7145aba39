// Entry point of the unit test binaries: the program's own wiring of its layers, then the tests.
#include <gtest/gtest.h>

#include "app/wiring.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  tarvolis::ConnectLayers();
  return RUN_ALL_TESTS();
}
