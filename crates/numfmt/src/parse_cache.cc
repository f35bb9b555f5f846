#include "cellwright_numfmt/parse_cache.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <unordered_map>

namespace cellwright_numfmt::parse_cache {

namespace {

constexpr std::size_t kMaxEntries = 64;
constexpr std::size_t kMaxCachedBytes = 256;

// FNV-1a over the code bytes, started from a per-thread seed so that the
// bucket layout cannot be predicted from outside.
struct SeededHash {
  std::uint64_t seed;
  std::size_t operator()(const std::string& s) const {
    std::uint64_t h = 0xcbf29ce484222325ull ^ seed;
    for (unsigned char c : s) {
      h ^= c;
      h *= 0x100000001b3ull;
    }
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
};

std::uint64_t thread_seed() {
  const std::uint64_t t =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  const std::uint64_t id = std::hash<std::thread::id>{}(std::this_thread::get_id());
  std::uint64_t z = t ^ (id * 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// Set once the thread's cache has been destroyed at thread exit; a plain
// bool needs no destruction, so it can still be read afterwards.
thread_local bool t_destroyed = false;

struct Cache {
  std::unordered_map<std::string, NumberFormat, SeededHash> map{0, SeededHash{thread_seed()}};
  bool in_use = false;
  ~Cache() { t_destroyed = true; }
};

thread_local Cache t_cache;

}  // namespace

NumberFormat get(std::string_view code) {
  if (code.size() > kMaxCachedBytes || t_destroyed) return NumberFormat::parse(code);
  Cache& cache = t_cache;
  if (cache.in_use) return NumberFormat::parse(code);
  cache.in_use = true;
  struct Release {
    Cache& c;
    ~Release() { c.in_use = false; }
  } release{cache};
  const std::string key(code);
  if (auto it = cache.map.find(key); it != cache.map.end()) return it->second;
  NumberFormat parsed = NumberFormat::parse(code);
  if (cache.map.size() >= kMaxEntries) cache.map.clear();
  cache.map.emplace(key, parsed);
  return parsed;
}

}  // namespace cellwright_numfmt::parse_cache
