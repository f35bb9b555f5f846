/*
 * Lays out named streams as an OLE compound file held in one string. Each path becomes a chain of
 * nodes, and a node's index is also its directory entry number. Stream data is placed first, then
 * the mini stream and its table, then the directory, which needs their start sectors, and last the
 * sector table (FAT), which must cover them all. The header goes in front once those positions are
 * known.
 */
#include <algorithm>

#include "plv_base/ascii.h"
#include "plv_pptx_mac_helper/ppam.h"

namespace plv_pptx_mac_helper::ppam {
namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;
constexpr std::uint32_t kEnd = 0xFFFFFFFE;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::size_t kSector = 512;
constexpr std::size_t kCutoff = 4096;

void put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// While sectors are added through write, bytes is 512 times as long as fat, so count() is also the
// number of the next free sector.
struct Sectors {
  std::string bytes;  // all sectors after the header, in order
  std::vector<std::uint32_t> fat;

  std::uint32_t count() const { return static_cast<std::uint32_t>(fat.size()); }
  // Appends `data` in whole sectors chained in the FAT; its first sector.
  std::uint32_t write(std::string_view data) {
    if (data.empty()) return kEnd;
    const std::uint32_t first = count();
    const std::size_t n = (data.size() + kSector - 1) / kSector;
    bytes += data;
    bytes.append(n * kSector - data.size(), '\0');
    // Each entry names the next sector: 1000 bytes written when count() is 5 fill sectors 5 and 6,
    // and the entries are 6 and kEnd.
    for (std::size_t i = 0; i < n; ++i)
      fat.push_back(i + 1 < n ? first + static_cast<std::uint32_t>(i) + 1 : kEnd);
    return first;
  }
};

// Directory order of a compound file: the shorter name first, then by upper-cased text, so "VBA"
// comes before "PROJECT". Readers search the sibling tree by this order.
bool name_before(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size();
  return plv_base::ascii::upper(a) < plv_base::ascii::upper(b);
}

}  // namespace

namespace tree {
// Takes the middle of [low, high) as root, which keeps the tree balanced: five children give root
// 2, with 1 and 4 below it and 0 and 3 as their left leaves. An empty range gives kNone, the mark
// for no sibling.
std::uint32_t build(std::vector<Node>& nodes, const std::vector<std::uint32_t>& sorted,
                    std::size_t low, std::size_t high) {
  if (low >= high) return kNone;
  const std::size_t mid = (low + high) / 2;
  const std::uint32_t root = sorted[mid];
  nodes[root].left = build(nodes, sorted, low, mid);
  nodes[root].right = build(nodes, sorted, mid + 1, high);
  return root;
}
}  // namespace tree

std::string write_cfb(const std::vector<std::pair<std::string, std::string>>& streams) {
  std::vector<Node> nodes(1);
  nodes[0].name = "Root Entry";
  nodes[0].kind = 5;
  // A shared prefix reuses its storage node, and a path given twice keeps the later data.
  for (const auto& [path, data] : streams) {
    std::uint32_t at = 0;
    std::string_view rest = path;
    while (true) {
      const std::size_t slash = rest.find('/');
      const std::string part(rest.substr(0, slash));
      const bool last = slash == std::string_view::npos;
      std::uint32_t found = kNone;
      for (std::uint32_t c : nodes[at].children)
        if (nodes[c].name == part) found = c;
      if (found == kNone) {
        Node n;
        n.name = part;
        n.kind = last ? 2 : 1;
        nodes.push_back(std::move(n));
        found = static_cast<std::uint32_t>(nodes.size() - 1);
        // Looked up by index again, since push_back may have moved the nodes.
        nodes[at].children.push_back(found);
      }
      at = found;
      if (last) break;
      rest.remove_prefix(slash + 1);
    }
    nodes[at].data = data;
  }

  // Small streams go into the mini stream, 64 bytes a mini sector.
  std::string mini;
  std::vector<std::uint32_t> minifat;
  for (Node& n : nodes) {
    if (n.kind != 2 || n.data.size() >= kCutoff) continue;
    n.size = static_cast<std::uint32_t>(n.data.size());
    if (n.data.empty()) {
      n.start = kEnd;
      continue;
    }
    n.start = static_cast<std::uint32_t>(mini.size() / 64);
    mini += n.data;
    mini.append((64 - mini.size() % 64) % 64, '\0');
    const std::uint32_t sectors = static_cast<std::uint32_t>((n.data.size() + 63) / 64);
    // A 100-byte stream at mini sector 0 takes two: the entries are 1 and kEnd, and the next
    // stream starts at 2.
    for (std::uint32_t i = 1; i < sectors; ++i) minifat.push_back(n.start + i);
    minifat.push_back(kEnd);
  }

  Sectors out;
  for (Node& n : nodes) {
    if (n.kind != 2 || n.data.size() < kCutoff) continue;
    n.size = static_cast<std::uint32_t>(n.data.size());
    n.start = out.write(n.data);
  }
  nodes[0].start = out.write(mini);
  nodes[0].size = static_cast<std::uint32_t>(mini.size());
  std::string minifat_bytes;
  // Filled up with kNone here, as the zero padding in write would read as links to mini sector 0.
  if (!minifat.empty()) minifat.resize((minifat.size() + 127) / 128 * 128, kNone);
  for (std::uint32_t v : minifat) put32(minifat_bytes, v);
  const std::uint32_t minifat_start = out.write(minifat_bytes);
  const std::uint32_t minifat_sectors =
      static_cast<std::uint32_t>((minifat_bytes.size() + 511) / 512);

  for (Node& n : nodes) {
    if (n.children.empty()) continue;
    std::vector<std::uint32_t> sorted = n.children;
    std::stable_sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) {
      return name_before(nodes[a].name, nodes[b].name);
    });
    n.child = tree::build(nodes, sorted, 0, sorted.size());
  }
  std::string dir;
  for (const Node& n : nodes) {
    std::string name;
    for (char c : n.name) put16(name, static_cast<unsigned char>(c));
    // The stored length counts bytes and includes this terminator: "VBA" gives 8.
    put16(name, 0);
    const std::uint32_t name_len = static_cast<std::uint32_t>(name.size());
    name.resize(64, '\0');
    dir += name;
    put16(dir, name_len);
    dir += static_cast<char>(n.kind);
    dir += '\x01';
    put32(dir, n.left);
    put32(dir, n.right);
    put32(dir, n.child);
    dir.append(36, '\0');
    put32(dir, n.kind == 1 ? 0 : n.start);
    put32(dir, n.kind == 1 ? 0 : n.size);
    put32(dir, 0);
  }
  dir.append((kSector - dir.size() % kSector) % kSector, '\0');
  const std::uint32_t dir_start = out.write(dir);

  const std::uint32_t n = out.count();
  // The FAT must also cover its own sectors: 127 others fit with one FAT sector, 128 need two.
  std::uint32_t f = 1;
  while (128 * f < n + f) ++f;
  for (std::uint32_t i = 0; i < f; ++i) out.fat.push_back(kFatSector);
  out.fat.resize(128 * f, kNone);
  std::string fat_bytes;
  for (std::uint32_t v : out.fat) put32(fat_bytes, v);
  // Appended directly, as write would add entries to a table that is already complete.
  out.bytes += fat_bytes;

  std::string header = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
  header.append(16, '\0');
  put16(header, 0x003E);
  put16(header, 0x0003);
  put16(header, 0xFFFE);
  put16(header, 9);
  put16(header, 6);
  header.append(6, '\0');
  put32(header, 0);
  put32(header, f);
  put32(header, dir_start);
  put32(header, 0);
  put32(header, static_cast<std::uint32_t>(kCutoff));
  put32(header, minifat_start);
  put32(header, minifat_sectors);
  put32(header, kEnd);
  put32(header, 0);
  for (std::uint32_t i = 0; i < 109; ++i) put32(header, i < f ? n + i : kNone);
  return header + out.bytes;
}

}  // namespace plv_pptx_mac_helper::ppam
