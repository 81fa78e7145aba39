#include "core/host_caches.h"

#include <string>
#include <vector>

#include "core/key_files.h"
#include "core/mutexes.h"
#include "core/shared_state.h"
#include "identify/text_keys.h"

namespace tarvolis {

namespace {

// One cache: key -> list, in arrival order, at most kCacheCapacity entries.
struct ListCache {
  std::vector<KeyedLine> entries;

  const KeyedLine* Find(TextView key) const {
    for (const KeyedLine& e : entries)
      if (e.key == key) return &e;
    return nullptr;
  }
  KeyedLine* Find(TextView key) {
    return const_cast<KeyedLine*>(static_cast<const ListCache*>(this)->Find(key));
  }
  bool Full() const { return entries.size() >= static_cast<size_t>(kCacheCapacity); }
};

// Guarded by HostCacheMutex and DhcpCacheMutex respectively.
ListCache& HostCache() {
  static ListCache* cache = new ListCache();
  return *cache;
}
ListCache& DhcpCache() {
  static ListCache* cache = new ListCache();
  return *cache;
}

bool IsGlobalUsableMac(TextView mac) { return IsUsableMac(mac) && !IsLocallyAdministeredMac(mac); }

// Reads a cache file into `cache`, keeping the lines `accept` takes (key and value trimmed),
// until the cache is full.
template <typename Accept>
void LoadListCache(ListCache& cache, const std::string& path, Accept accept) {
  ReadKeyedLineFile(path, [&](KeyedLine& line) {
    line.value = Trim(line.value);
    if (accept(line)) cache.entries.push_back(std::move(line));
    return !cache.Full();
  });
}

// Merges `value` into the key's list with `merge`, or appends a new entry when there is room.
// False when the cache is full and the key new: nothing changed and the file is not rewritten.
template <typename Merge>
bool AddToListCache(ListCache& cache, const Text& key, const Text& value, Merge merge) {
  if (KeyedLine* e = cache.Find(key)) {
    e->value = merge(e->value, value);
    return true;
  }
  if (cache.Full()) return false;
  cache.entries.push_back(KeyedLine{key, value});
  return true;
}

}  // namespace

void LoadHostCache() {
  LoadListCache(HostCache(), Paths().HostCachePath, [](const KeyedLine& line) {
    return !line.key.empty() && !line.value.empty() && !IsIPv4Address(line.value);
  });
}

void LoadDhcpVendorCache() {
  LoadListCache(DhcpCache(), Paths().DhcpCachePath, [](const KeyedLine& line) {
    return IsGlobalUsableMac(line.key) && IsUsableName(line.value);
  });
}

Text LookupHostCache(TextView key) {
  const Text k = UpperTrim(key);
  if (k.empty()) return Text();
  ScopedLock lock(Mutexes().HostCacheMutex);
  const KeyedLine* e = HostCache().Find(k);
  return e ? e->value : Text();
}

void AddHostCacheName(TextView key, TextView name) {
  const Text k = UpperTrim(key);
  const Text n = Trim(name);
  if (k.empty() || !IsUsableName(n)) return;
  ScopedLock lock(Mutexes().HostCacheMutex);
  const auto merge = [](const Text& list, const Text& more) { return MergeNameLists(list, more, u""); };
  if (AddToListCache(HostCache(), k, n, merge)) SaveHostCache();
}

Text LookupDhcpVendor(TextView mac) {
  const Text m = UpperTrim(mac);
  if (!IsGlobalUsableMac(m)) return Text();
  ScopedLock lock(Mutexes().DhcpCacheMutex);
  const KeyedLine* e = DhcpCache().Find(m);
  return e ? e->value : Text();
}

void AddDhcpVendor(TextView mac, TextView vclass) {
  const Text m = UpperTrim(mac);
  const Text c = Trim(vclass);
  if (!IsGlobalUsableMac(m) || !IsUsableName(c)) return;
  ScopedLock lock(Mutexes().DhcpCacheMutex);
  const auto merge = [](const Text& list, const Text& more) { return MergeUniqueList(list, more); };
  if (AddToListCache(DhcpCache(), m, c, merge)) SaveDhcpVendorCache();
}

void SaveHostCache() { RewriteKeyedLineFile(Paths().HostCachePath, HostCache().entries); }

void SaveDhcpVendorCache() { RewriteKeyedLineFile(Paths().DhcpCachePath, DhcpCache().entries); }

int HostCacheCount() {
  ScopedLock lock(Mutexes().HostCacheMutex);
  return static_cast<int>(HostCache().entries.size());
}

int DhcpCacheCount() {
  ScopedLock lock(Mutexes().DhcpCacheMutex);
  return static_cast<int>(DhcpCache().entries.size());
}

void ResetHostCachesForTest() {
  HostCache().entries.clear();
  DhcpCache().entries.clear();
}

}  // namespace tarvolis
