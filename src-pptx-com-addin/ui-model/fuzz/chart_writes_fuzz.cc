// Input: a line of element ids (separated by blanks), then a chart document.
// Every document writer builds its command from the document and the ids, and
// the command runs on a copy; the undo of an edit list restores the copy.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "plv_pptx_ui_model/commands.h"
#include "plv_pptx_ui_model/delete_action.h"
#include "plv_pptx_ui_model/menus/chart_writes.h"
#include "plv_pptx_ui_model/menus/combo.h"
#include "plv_pptx_ui_model/menus/multi.h"
#include "plv_pptx_ui_model/menus/segment_style.h"

namespace {

using plv_json::Value;
namespace commands = plv_pptx_ui_model::commands;
namespace menus = plv_pptx_ui_model::menus;

// Executes the command on a copy and keeps doc as the reference. Only a command whose body is an
// edit list has its undo checked; for other bodies the run itself is the test.
void run(const Value& doc, commands::Command c) {
  Value copy = doc;
  commands::Host host;
  c.execute(copy, host);
  if (auto* e = std::get_if<commands::Edits>(&c.body)) {
    // The undo edits are applied front to back, so the list must already be in the order that
    // reverses the change.
    for (const auto& undo : e->undo) commands::apply(copy, undo);
    if (!plv_json::equal(copy, doc)) __builtin_trap();
  }
}

// Lets writers that may return no command be called in the same way; an empty result is skipped.
void run(const Value& doc, std::optional<commands::Command> c) {
  if (c) run(doc, std::move(*c));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::size_t nl = in.find('\n');
  if (nl == std::string_view::npos) return 0;
  std::vector<std::string> ids;
  std::string_view line = in.substr(0, nl);
  // Runs of blanks give no empty ids: in "a  b" the second blank is found at start itself and
  // skipped, leaving "a" and "b". The last id sets start to size + 1, which ends the loop.
  for (std::size_t start = 0; start <= line.size();) {
    std::size_t sp = line.find(' ', start);
    if (sp == std::string_view::npos) sp = line.size();
    if (sp > start) ids.emplace_back(line.substr(start, sp - start));
    start = sp + 1;
  }
  plv_json::Limits limits;
  limits.max_bytes = 1 << 16;
  limits.max_depth = 48;
  // Text that does not parse or breaks the limits becomes an empty object, so the writers also
  // meet a document with no settings at all.
  const Value doc = plv_json::parse_or(in.substr(nl + 1), Value::object(), limits);

  // Indices taken from the first id's bytes reach the label text writer.
  std::uint64_t a = ids.empty() ? 0 : std::hash<std::string>{}(ids.front());
  // The first index stays within 0 to 6. The second is the whole hash when one of its top four
  // bits is set, which tries huge indices, and otherwise 0 to 4.
  run(doc, menus::chart_writes::label_text(doc, a % 7, a >> 60 ? a : a % 5, "t"));
  for (const char* kind : {"barMekko", "line", "stackedBar", "pie"}) run(doc, menus::chart_writes::chart_type(doc, kind));
  run(doc, menus::chart_writes::orientation(doc, "horizontal"));
  run(doc, menus::chart_writes::series_colour(doc, a % 4, ids.empty() ? "rgb(1,2,3)" : ids.front()));
  run(doc, menus::chart_writes::series_visibility(doc, a % 4, (a & 1) != 0));
  run(doc, menus::chart_writes::legend_items(doc, {a % 4}, (a & 2) != 0, 4));
  run(doc, plv_pptx_ui_model::delete_action::delete_action(doc, ids, {}));
  for (const auto& id : ids) (void)plv_pptx_ui_model::delete_action::engine_delete_key(doc, id);
  run(doc, menus::combo::series_type_change(doc, a % 4, (a & 4) ? "bar" : "line", std::string("clustered")));
  run(doc, menus::combo::bind_series_to_axes(doc, {a % 4}, "secondaryRange"));
  for (const char* key : {"color", "strokeStyle", "resetStroke"})
    run(doc, menus::segment_style::command(doc, ids, a % 64, key, Value("1.5|2,2")));
  for (const char* p : {"fillAndStroke.strokeStyle", "line.seriesColor", "fillAndStroke.size"}) {
    auto o = menus::multi::fan(doc, ids, a % 16, a % 8, p, Value("2|1"));
    // Only a Handled outcome carries a command; any other is dropped.
    if (auto* h = std::get_if<menus::multi::Handled>(&o)) run(doc, std::move(h->command));
  }
  return 0;
}
