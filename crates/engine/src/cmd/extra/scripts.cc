// Scripts: named lists of commands kept in the workbook, written by hand or recorded from the
// journal, and replayed through the dispatcher step by step. A workbook can come from anyone,
// so a script this session did not write runs only after the user confirms it, and no step
// of any script opens, saves or exports a file.

#include "cmd/extra/extra.h"
#include "cmd/frame.h"
#include "plv_base/hash.h"

namespace cellwright_engine::cmd::extra {

namespace {

// Keeps all scripts of a workbook as one JSON object, script name to array of steps, in a single
// stash entry that is read, changed and written back whole. A recording is a mark into the
// session's journal; stopping it turns the later entries into steps and saves them through the
// same command as a script written by hand. Saving adds a hash of the name and steps to the
// session's list, and run_script looks for that hash to decide whether to ask first. Steps are
// replayed through execute, one command at a time.
constexpr std::string_view kScripts = "_cw_scripts";
// Checked when saving and again when running, since a workbook can bring a list that new_script
// never saw.
constexpr std::size_t kMaxScriptSteps = 100000;

// Both recording and replay leave these commands out. A script with a step that runs the script
// itself would otherwise never end.
bool is_automate(std::string_view id) { return id.size() >= 9 && id.starts_with("automate."); }

// The hash of the name and a line break seeds the hash of the steps, so a renamed script or a
// changed step no longer matches a hash stored earlier.
std::uint64_t script_hash(std::string_view name, const Json& steps) {
  return plv_base::hash::fnv1a64(dump(steps), plv_base::hash::fnv1a64(std::string(name) + '\n'));
}

bool own_script(const Session& session, std::string_view name, const Json& steps) {
  const auto h = script_hash(name, steps);
  return std::find(session.own_scripts.begin(), session.own_scripts.end(), h) !=
         session.own_scripts.end();
}

}  // namespace

// Absent or null `commands` make an empty script, while any other value that isn't an array is
// refused. An existing script of the same name is replaced.
Result new_script(Session& session, const Json& params) {
  const auto name = str_param(params, "name");
  if (!name) return bad("automate.newScript", std::string_view("missing `name`"));
  const Json* commands = member(params, "commands");
  if (commands != nullptr && !commands->is_null() && !commands->is_array())
    return bad("automate.newScript", std::string_view("`commands` must be an array"));
  const Json steps = commands != nullptr && commands->is_array() ? *commands : Json::array();
  if (steps.size() > kMaxScriptSteps)
    return bad("automate.newScript", std::string_view("a script holds at most 100,000 steps"));
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  Json scripts = stash_map(*std::get<const DocState*>(doc_r)->workbook, kScripts);
  scripts[std::string(*name)] = steps;
  // Measures the whole map, not just the new script, in the form it will be stored in, and does so
  // before the transaction, so a refusal changes nothing.
  if (!stash_fits(scripts))
    return bad("automate.newScript",
               std::string_view("the workbook's scripts would pass 4 MiB; delete some first"));
  const std::string key(*name);
  auto done = transact(session, [&](Ctx& ctx) -> Result {
    stash_set(ctx.workbook, kScripts, scripts);
    return Json{{"name", key}};
  });
  // Only a saved script counts as the session's own. The hash covers the same name and steps that
  // run_script reads back from the workbook.
  if (!error_of(done)) session.own_scripts.push_back(script_hash(key, steps));
  return done;
}

Result delete_script(Session& session, const Json& params) {
  const auto name = str_param(params, "name");
  if (!name) return bad("automate.deleteScript", std::string_view("missing `name`"));
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  Json scripts = stash_map(*std::get<const DocState*>(doc_r)->workbook, kScripts);
  // Erasing a name that isn't there does nothing, so deleting an unknown script still succeeds.
  scripts.erase(std::string(*name));
  return transact(session, [&](Ctx& ctx) -> Result {
    stash_set(ctx.workbook, kScripts, scripts);
    return Json();
  });
}

Result all_scripts(Session& session, const Json&) {
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  const Workbook& wb = *std::get<const DocState*>(doc_r)->workbook;
  Json out = Json::array();
  const Json scripts = stash_get(wb, kScripts);
  if (scripts.is_object()) {
    for (auto it = scripts.begin(); it != scripts.end(); ++it)
      out.push_back({{"name", it.key()}, {"steps", it.value().is_array() ? it.value().size() : 0}});
  }
  // A VBA project is only listed, with its size; run_script looks in the stash alone and can't
  // start it.
  if (wb.vba_project)
    out.push_back({{"name", "(VBA)"},
                   {"steps", 0},
                   {"kind", "vba"},
                   {"size", wb.vba_project->size()},
                   {"executed", false}});
  return out;
}

Result run_script(Session& session, const Json& params) {
  const auto name_p = str_param(params, "name");
  if (!name_p) return bad("automate.runScript", std::string_view("missing `name`"));
  const std::string name(*name_p);
  auto doc_r = active(session);
  if (auto* e = error_of(doc_r)) return *e;
  // This is a parsed copy, so steps that change the workbook, even its scripts, don't alter the
  // list being run.
  const Json scripts = stash_get(*std::get<const DocState*>(doc_r)->workbook, kScripts);
  if (!scripts.is_object() || !scripts.contains(name) || !scripts[name].is_array())
    return bad("automate.runScript", std::string_view("no such script"));
  const Json steps = scripts[name];
  if (steps.size() > kMaxScriptSteps)
    return bad("automate.runScript", std::string_view("a script holds at most 100,000 steps"));
  if (!own_script(session, name, steps) && !bool_param(params, "confirmed").value_or(false)) {
    // The interface asks the user and runs the command again with "confirmed".
    session.ui_requests.push_back(UiRequest{UiRequest::Kind::Dialog, "confirmScript",
                                            dump(Json{{"name", name}, {"steps", steps.size()}})});
    // No step has run yet at this point, so the second call with "confirmed" starts from the
    // beginning.
    return Json{{"ran", 0}, {"confirm", true}};
  }
  std::size_t ran = 0;
  for (const Json& step : steps) {
    const Json* command = member(step, "command");
    const std::string id =
        command != nullptr && command->is_string() ? command->get<std::string>() : std::string();
    // Skipped steps don't count: five steps with one of these among them report 4 as `ran`.
    if (is_automate(id)) continue;
    if (id.starts_with("file."))
      return EngineError::failed("A script can't run `" + id +
                                 "`: scripts never open, save or export files.");
    const Json* p = member(step, "params");
    auto r = execute(session, id, p != nullptr ? *p : Json());
    // The first failing step ends the run with its own error. Earlier steps were commands of their
    // own and are not taken back here.
    if (auto* e = error_of(r)) return *e;
    ++ran;
  }
  return Json{{"ran", ran}};
}

// The first call without `stop` starts a recording, and the next call ends it whether `stop` is
// given or not. With `stop` and no recording under way, nothing is saved.
Result record(Session& session, const Json& params) {
  const bool stop = bool_param(params, "stop").value_or(false);
  if (!stop && !session.record_mark) {
    session.record_mark = session.journal.size();
    return Json{{"recording", true}};
  }
  // The mark is cleared before anything is saved, so the recording is over even if saving fails.
  const auto mark = session.record_mark;
  session.record_mark.reset();
  if (!mark) return Json{{"recording", false}};
  Json steps = Json::array();
  // The journal drops its oldest entries when it grows past its bound; a recording keeps
  // what is still there.
  for (std::size_t i = std::min(*mark, session.journal.size()); i < session.journal.size(); ++i) {
    const auto& e = session.journal[i];
    if (is_automate(e.id)) continue;
    // Parsing without exceptions gives a discarded value for unreadable text; such an entry is
    // kept with empty parameters.
    Json p = Json::parse(e.params, nullptr, false);
    if (p.is_discarded()) p = Json::object();
    steps.push_back({{"command", e.id}, {"params", std::move(p)}});
  }
  const std::string name(str_param(params, "name").value_or("Script " + std::to_string(*mark)));
  // Taken now because the steps are moved into the command below.
  const std::size_t count = steps.size();
  auto saved =
      execute(session, "automate.newScript", Json{{"name", name}, {"commands", std::move(steps)}});
  if (auto* e = error_of(saved)) return *e;
  return Json{{"recording", false}, {"saved", name}, {"steps", count}};
}

}  // namespace cellwright_engine::cmd::extra
