// Dotted text to a network-order address through the engine's own parser, for the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "probes/net_socket.h"

namespace tarvolis::test {

inline uint32_t Ip(const char* text) {
  uint32_t ip = 0;
  EXPECT_TRUE(ParseIpv4(text, &ip)) << text;
  return ip;
}

}  // namespace tarvolis::test
