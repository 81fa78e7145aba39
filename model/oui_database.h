// The manufacturer database: the first three bytes of a hardware address (six upper-case
// hexadecimal digits) mapped to the manufacturer's name, read once at start-up from the embedded
// resource "oui_clean.txt" (lines "286FB9|Name", names in UTF-8, CR LF) and read without a lock
// afterwards.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string_view>

#include "base/text.h"

namespace tarvolis {

// An ordered map from prefix to manufacturer name; inserting a key that is present replaces its
// value.
class OuiMap {
 public:
  void Insert(Text key, Text value);
  // The value stored for key (exact, case-sensitive), nullptr when absent.
  const Text* Find(TextView key) const;
  size_t Size() const { return entries_.size(); }

 private:
  std::map<Text, Text, std::less<>> entries_;
};

// The database text parsed into a map: empty lines and lines without "|" skipped; key before the
// first "|" and value after it, both unchanged but for the value's UTF-8, decoded here once (an
// invalid sequence becomes U+FFFD); a line ends at LF, a CR before the LF is dropped. For a key
// listed twice the later line wins.
OuiMap ParseOuiDatabase(std::string_view bytes);

// Makes the map from the embedded resource and publishes it; a missing resource gives an empty
// map (every lookup then fails). Called once at start-up, before any worker runs.
void LoadOuiDatabase();
// LoadOuiDatabase unless the map exists already.
void EnsureOuiDatabase();
// True once the map exists.
bool OuiDatabaseLoaded();
// The published map, nullptr until LoadOuiDatabase ran.
const OuiMap* CurrentOuiMap();

// The manufacturer text of a hardware address: "MAC casuale di sicurezza" for a locally
// administered one; else the map's name for the first 8 characters without ":" and "-",
// upper-cased, when the map is loaded and mac is longer than 7 characters; else "Sconosciuto".
Text VendorForMac(TextView mac);

// Tests: publishes map (nullptr: not loaded). The map must outlive every lookup.
void SetOuiMapForTest(const OuiMap* map);

}  // namespace tarvolis
