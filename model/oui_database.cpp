#include "model/oui_database.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "base/text_keys.h"
#include "resources/resources.h"

namespace tarvolis {

namespace {

constexpr std::string_view kResourceName = "oui_clean.txt";

// Published once with release order; lookups on other threads acquire it. A map is never freed:
// a worker may still be reading it.
std::atomic<const OuiMap*> published_map{nullptr};

}  // namespace

void OuiMap::Insert(Text key, Text value) { entries_.insert_or_assign(std::move(key), std::move(value)); }

const Text* OuiMap::Find(TextView key) const {
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : &it->second;
}

OuiMap ParseOuiDatabase(std::string_view bytes) {
  OuiMap map;
  while (!bytes.empty()) {
    const size_t end = bytes.find('\n');
    std::string_view line = bytes.substr(0, end);
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) continue;
    const size_t bar = line.find('|');
    if (bar == std::string_view::npos) continue;
    map.Insert(BytesToText(line.substr(0, bar)), Utf8ToText(line.substr(bar + 1)));
  }
  return map;
}

void LoadOuiDatabase() {
  const std::span<const uint8_t> resource = FindResource(kResourceName);
  auto map = std::make_unique<OuiMap>(ParseOuiDatabase(
      std::string_view(reinterpret_cast<const char*>(resource.data()), resource.size())));
  published_map.store(map.release(), std::memory_order_release);
}

void EnsureOuiDatabase() {
  if (!OuiDatabaseLoaded()) LoadOuiDatabase();
}

bool OuiDatabaseLoaded() { return CurrentOuiMap() != nullptr; }

const OuiMap* CurrentOuiMap() { return published_map.load(std::memory_order_acquire); }

Text VendorForMac(TextView mac) {
  if (IsLocallyAdministeredMac(mac)) return u"MAC casuale di sicurezza";
  const OuiMap* map = CurrentOuiMap();
  if (map && mac.size() > 7) {
    Text key;
    for (char16_t c : mac.substr(0, 8))
      if (c != u':' && c != u'-') key.push_back(c);
    if (const Text* vendor = map->Find(Upper(key))) return *vendor;
  }
  return u"Sconosciuto";
}

void SetOuiMapForTest(const OuiMap* map) {
  // The map put aside is never freed either; this list keeps it reachable for leak checks.
  static std::mutex keptLock;
  static std::vector<const OuiMap*>* kept = new std::vector<const OuiMap*>();
  std::lock_guard<std::mutex> lock(keptLock);
  kept->push_back(published_map.exchange(map, std::memory_order_acq_rel));
}

}  // namespace tarvolis
