#include "model/host_caches.h"

#include <string>
#include <vector>

#include "base/text_keys.h"
#include "model/key_files.h"
#include "model/mutexes.h"
#include "model/shared_state.h"

namespace tarvolis {

namespace {

// One cache: key -> list, in arrival order, at most kCacheCapacity entries, guarded by `mutex`
// (the loaders alone run without it, before any other thread exists).
struct ListCache {
  OrderedMutex& mutex;
  std::vector<KeyedLine> entries;

  KeyedLine* Find(TextView key) {
    for (KeyedLine& e : entries)
      if (e.key == key) return &e;
    return nullptr;
  }
  bool Full() const { return entries.size() >= static_cast<size_t>(kCacheCapacity); }

  // Reads the file, keeping the lines `accept` takes (value trimmed), until the cache is full.
  template <typename Accept>
  void Load(const std::string& path, Accept accept) {
    ReadKeyedLineFile(path, [&](KeyedLine& line) {
      line.value = Trim(line.value);
      if (accept(line)) entries.push_back(std::move(line));
      return !Full();
    });
  }

  Text Lookup(TextView key) {
    ScopedLock lock(mutex);
    const KeyedLine* e = Find(key);
    return e ? e->value : Text();
  }

  // Merges `value` into the key's list with `merge`, or appends a new entry when there is room,
  // then `save`s the file; a full cache drops a new key without rewriting.
  template <typename Merge>
  void Add(const Text& key, const Text& value, Merge merge, void (*save)()) {
    ScopedLock lock(mutex);
    if (KeyedLine* e = Find(key)) {
      e->value = merge(e->value, value);
    } else {
      if (Full()) return;
      entries.push_back(KeyedLine{key, value});
    }
    save();
  }

  int Count() {
    ScopedLock lock(mutex);
    return static_cast<int>(entries.size());
  }
};

ListCache& HostCache() {
  static auto* cache = new ListCache{Mutexes().HostCacheMutex, {}};
  return *cache;
}
ListCache& DhcpCache() {
  static auto* cache = new ListCache{Mutexes().DhcpCacheMutex, {}};
  return *cache;
}

bool IsGlobalUsableMac(TextView mac) { return IsUsableMac(mac) && !IsLocallyAdministeredMac(mac); }

}  // namespace

void LoadHostCache() {
  HostCache().Load(Paths().HostCachePath, [](const KeyedLine& line) {
    return !line.key.empty() && !line.value.empty() && !IsIPv4Address(line.value);
  });
}

void LoadDhcpVendorCache() {
  DhcpCache().Load(Paths().DhcpCachePath, [](const KeyedLine& line) {
    return IsGlobalUsableMac(line.key) && IsUsableName(line.value);
  });
}

Text LookupHostCache(TextView key) {
  const Text k = UpperTrim(key);
  return k.empty() ? Text() : HostCache().Lookup(k);
}

void AddHostCacheName(TextView key, TextView name) {
  const Text k = UpperTrim(key);
  const Text n = Trim(name);
  if (k.empty() || !IsUsableName(n)) return;
  HostCache().Add(k, n, [](const Text& list, const Text& more) { return MergeNameLists(list, more, u""); },
                  &SaveHostCache);
}

Text LookupDhcpVendor(TextView mac) {
  const Text m = UpperTrim(mac);
  return IsGlobalUsableMac(m) ? DhcpCache().Lookup(m) : Text();
}

void AddDhcpVendor(TextView mac, TextView vclass) {
  const Text m = UpperTrim(mac);
  const Text c = Trim(vclass);
  if (!IsGlobalUsableMac(m) || !IsUsableName(c)) return;
  DhcpCache().Add(m, c, [](const Text& list, const Text& more) { return MergeUniqueList(list, more); },
                  &SaveDhcpVendorCache);
}

void SaveHostCache() { RewriteKeyedLineFile(Paths().HostCachePath, HostCache().entries); }

void SaveDhcpVendorCache() { RewriteKeyedLineFile(Paths().DhcpCachePath, DhcpCache().entries); }

int HostCacheCount() { return HostCache().Count(); }

int DhcpCacheCount() { return DhcpCache().Count(); }

void ResetHostCachesForTest() {
  HostCache().entries.clear();
  DhcpCache().entries.clear();
}

}  // namespace tarvolis
