// Random key, text, pointer and focus event streams through the key tips, a batch a frame:
// what comes back is the input with some key and text events taken out, in its own order;
// pointer, wheel and focus events always pass; the state stays bounded (a prefix the table
// can still extend, each held key once).
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "cellwright_ui/keytips.h"
#include "cellwright_ui/tk.h"

namespace {

using cellwright_ui::tk::Event;
using cellwright_ui::tk::Key;

Event decode(std::uint8_t what, std::uint8_t key, std::uint8_t flags) {
  constexpr int kKeys = static_cast<int>(Key::Count);
  const cellwright_ui::tk::Modifiers m{(flags & 4) != 0, (flags & 8) != 0, (flags & 16) != 0,
                                       (flags & 32) != 0};
  switch (what % 8) {
    case 0:
    case 1:
    case 2: {
      Event e = (flags & 1) ? Event::key_down(static_cast<Key>(key % kKeys), m)
                            : Event::key_up(static_cast<Key>(key % kKeys), m);
      e.repeat = (flags & 2) != 0 && e.down;
      return e;
    }
    case 3:
    case 4:
      return Event::typed(std::string(1, static_cast<char>('a' + key % 26)));
    case 5:
      return (flags & 1) ? Event::press({1, 1}) : Event::release({1, 1});
    case 6:
      return Event::scroll({0, 1});
    default:
      return Event::focus((flags & 1) != 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  cellwright_ui::keytips::KeyTips tips;
  const bool mac = size > 0 && (data[0] & 1) != 0;
  std::size_t i = size > 0 ? 1 : 0;
  float serial = 0;
  while (i < size) {
    // One frame: a count, then that many three-byte events.
    const std::size_t count = data[i++] % 16;
    std::vector<Event> batch;
    for (std::size_t k = 0; k < count && i + 3 <= size; ++k, i += 3) {
      Event e = decode(data[i], data[i + 1], data[i + 2]);
      // The position tells the events apart: key and text events do not read it.
      if (e.kind == Event::Kind::Key || e.kind == Event::Kind::Text) e.pos = {++serial, 0};
      batch.push_back(e);
    }
    const std::vector<Event> before = batch;
    const bool enabled = i >= size || (data[i - 1] & 64) == 0;
    (void)tips.process(batch, enabled, true, mac);
    std::size_t at = 0;
    for (const Event& e : batch) {
      while (at < before.size() &&
             !(before[at].kind == e.kind && before[at].pos == e.pos && before[at].key == e.key &&
               before[at].down == e.down && before[at].text == e.text))
        ++at;
      if (at == before.size()) __builtin_trap();  // invented, reordered or duplicated
      ++at;
    }
    std::size_t passing = 0, passed = 0;
    for (const Event& e : before)
      passing += e.kind != Event::Kind::Key && e.kind != Event::Kind::Text;
    for (const Event& e : batch)
      passed += e.kind != Event::Kind::Key && e.kind != Event::Kind::Text;
    if (passing != passed) __builtin_trap();
    if (tips.keytip_prefix && !tips.keytip_prefix->empty() &&
        !cellwright_ui::keytips::keytip_table::has_deeper(*tips.keytip_prefix))
      __builtin_trap();
    const std::set<Key> distinct(tips.held_keys.begin(), tips.held_keys.end());
    if (distinct.size() != tips.held_keys.size()) __builtin_trap();
  }
  return 0;
}
