// The TCP port lists of the fixed-list scans: what the scans test and the panel's port matrix
// shows.
#pragma once

#include <cstdint>

namespace tarvolis {

// Every port the fixed-list scans know, in the order ScanKnownPorts tests them.
inline constexpr int32_t KnownPorts[] = {
    21,    22,    23,    53,    80,    135,   139,   161,   263,   443,   445,   515,   631,
    853,   1025,  1026,  1883,  1900,  1990,  3306,  3389,  3702,  4070,  5000,  5040,  5353,
    5555,  5678,  6668,  7680,  8008,  8009,  8080,  8081,  8082,  8443,  8902,  8903,  9000,
    9080,  9100,  10001, 10101, 10191, 32400, 33789, 33885, 37293, 42323, 44815, 45161, 46255,
    49152, 49664, 49665, 49666, 49667, 49668, 50481, 55442, 55443, 55445, 60000, 62078, 62742,
    64397, 64660, 3261,  3263,  3264,  5001,  5357,  6690,  88,    7000,  51636, 6100,  111,
    2049,  5355,  5900,  5901,  8123,  9091,  9993,  51413};

// The ports the scan workers test in mode 1 (and any mode but 2).
inline constexpr int32_t StandardPorts[] = {
    21,   22,   23,   53,   80,   135,  139,  161,   443,   445,   515,   631,   853,   1883,
    1900, 3306, 3389, 3702, 4070, 5000, 5040, 5353,  5555,  5678,  6100,  6668,  7680,  8008,
    8009, 8080, 8081, 8082, 8443, 8902, 8903, 9000,  9080,  9100,  10001, 10101, 10191, 32400,
    49152, 55442, 55443, 55445, 50481, 62078, 62742, 64397, 64660, 7000, 51413};

// The ports the scan workers test in mode 2.
inline constexpr int32_t ExtraPorts[] = {
    263,   1025,  1026,  1990,  33789, 33885, 37293, 42323, 44815, 45161, 46255,
    49664, 49665, 49666, 49667, 49668, 60000, 3261,  3263,  3264,  5001,  5357,
    6690,  88,    51636, 111,   2049,  5355,  5900,  5901,  8123,  9091,  9993};

static_assert(sizeof KnownPorts / sizeof KnownPorts[0] == 86);
static_assert(sizeof StandardPorts / sizeof StandardPorts[0] == 53);
static_assert(sizeof ExtraPorts / sizeof ExtraPorts[0] == 33);

}  // namespace tarvolis
