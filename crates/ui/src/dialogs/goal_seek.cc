// The Goal Seek page: the formula cell, the value it should reach and the cell to vary; OK
// runs the search and tells its answer in a toast, or its refusal in the message box.

#include "cellwright_ui/app.h"
#include "dialogs/json_value.h"

namespace cellwright_ui::dialogs {

std::string goal_seek_params(const Dialog& d) {
  const Json& v = json(d.values);
  // The value is read exactly as typed: " 3" or "1,5" is no number and asks for 0.
  Json to = 0;
  if (const auto x = parse_decimal(text_of(v, "to").value_or(""))) to = finite_or_null(*x);
  return dump(Json{{"set", text_of(v, "set").value_or("")},
                   {"to", std::move(to)},
                   {"changing", text_of(v, "changing").value_or("")}});
}

RunResult goal_seek_ok(SheetApp& app, const Dialog& d) {
  RunResult r = app.run_command("data.goalSeek", goal_seek_params(d));
  if (const auto* e = std::get_if<std::string>(&r)) {
    app.message = std::make_pair(std::string("Goal Seek"), clean_error(*e));
  } else {
    const Json answer = json(JsonValue::parse(std::get<JsonText>(r).text));
    const Json& value = member(answer, "value");
    const bool has = answer.is_object() && answer.contains("value");
    app.toast =
        std::make_pair("Goal Seeking found a solution: " + (has ? dump(value) : "null"), app.now());
  }
  return r;
}

void goal_seek(SheetApp& app, tk::Ui& ui, Dialog& d, bool& done) {
  Json& v = json(d.values);
  std::string texts[3] = {text_of(v, "set").value_or(""), text_of(v, "to").value_or(""),
                          text_of(v, "changing").value_or("")};
  static constexpr const char* kKeys[3] = {"set", "to", "changing"};
  static constexpr const char* kLabels[3] = {"Set cell:", "To value:", "By changing cell:"};
  ui.grid("gs", 2, false, [&](tk::Ui& g) {
    for (int i = 0; i < 3; ++i) {
      g.label(kLabels[i]);
      g.text_edit(std::string("gs/") + kKeys[i], &texts[i], 160, 1, false);
      g.end_row();
    }
  });
  for (int i = 0; i < 3; ++i) v[kKeys[i]] = texts[i];
  bool open = true;
  ok_cancel(ui, done, open);
  if (done) (void)goal_seek_ok(app, d);
  if (!open) done = true;
}

}  // namespace cellwright_ui::dialogs
