/*
 * Fetches chart templates from a service, merges them with built-in starters into one flat list,
 * and works out the style, colours and font to apply to a chosen one. Fetching copies the
 * service's answer into a reduced JSON value, and listing reads that value back, so the member
 * names written by the one must match those read by the other. Lookups on missing or wrongly typed
 * members give null instead of failing, which lets malformed parts be skipped or given a default.
 */
#include "plv_pptx_ui/templates.h"

#include <algorithm>

#include "plv_json/json.h"
#include "plv_pptx_ui/picker.h"

namespace plv_pptx_ui::templates {
namespace {

using plv_json::Value;

// Shared result for failed lookups. It must outlive every call, because member returns a reference
// to it.
const Value kNull;

// Never inserts and accepts a value of any type, so lookups can be chained without checks. A found
// reference points into v and lives only as long as v does.
const Value& member(const Value& v, std::string_view key) {
  const Value* m = v.is_object() ? plv_json::find(v, key) : nullptr;
  return m ? *m : kNull;
}

// A copied entry: the service's id, its name or "Untitled", its document.
std::optional<Value> entry(const Value& element) {
  // An element without a template object is left out, since there would be nothing to apply.
  const Value& data = member(element, "template_data");
  if (!data.is_object()) return std::nullopt;
  const Value& name = member(element, "name");
  return Value::object({{"id", member(element, "id")},
                        {"name", name.is_string() ? name : Value("Untitled")},
                        {"template_data", data}});
}

Value entries(const Value& list) {
  Value out = Value::array();
  if (!list.is_array()) return out;
  for (const Value& e : list) {
    if (auto made = entry(e)) out.push_back(std::move(*made));
  }
  return out;
}

// String ids are used bare and other values as JSON text, so the number 12 and the string 12 give
// the same text, and a missing id gives null as a word.
std::string id_text(const Value& id) {
  return id.is_string() ? id.get<std::string>() : plv_json::dump(id);
}

std::string name_of(const Value& element) {
  const Value& name = member(element, "name");
  return name.is_string() ? name.get<std::string>() : std::string("Untitled");
}

int type_rank(const Value& space) {
  const Value& type = member(space, "type");
  if (type.is_string() && type.get_ref<const std::string&>() == "user") return 0;
  if (type.is_string() && type.get_ref<const std::string&>() == "organization") return 1;
  return 2;
}

// A user space is titled Personal whatever its name. A project without a name still gets a title,
// and any other space falls back to Organization when its name is missing or empty.
std::string space_title(const Value& space) {
  const Value& type = member(space, "type");
  const Value& name = member(space, "name");
  const std::string t = type.is_string() ? type.get<std::string>() : std::string();
  if (t == "project")
    return "Project: " + (name.is_string() ? name.get<std::string>() : std::string("Project"));
  if (t == "user") return "Personal";
  if (name.is_string() && !name.get_ref<const std::string&>().empty())
    return name.get<std::string>();
  return "Organization";
}

}  // namespace

// None stands for any failure: the request, a status other than 200, or a body without a data
// array. An empty array is a success and gives an empty vector.
std::optional<std::vector<Value>> get(auth::Host& host, const std::string& token,
                                      const std::string& path) {
  auto sent = host.send("GET", host.base_url() + path, auth::headers(host, token), std::nullopt);
  if (!sent.ok() || sent.value().status != 200) return std::nullopt;
  plv_json::Limits limits;
  // Bounds the nesting that the parser accepts from the response.
  limits.max_depth = 256;
  const Value body = plv_json::parse_or(sent.value().body, nullptr, limits);
  const Value& data = member(body, "data");
  if (!data.is_array()) return std::nullopt;
  return std::vector<Value>(data.begin(), data.end());
}

// The spaces are required, so failing to get them fails the whole fetch. The default templates are
// optional, and a failure there leaves an empty array.
std::optional<Value> fetch(auth::Host& host, const std::string& token) {
  auto spaces = get(host, token, "/api/chart-templates/spaces");
  if (!spaces) return std::nullopt;
  Value out_spaces = Value::array();
  for (const Value& space : *spaces) {
    out_spaces.push_back(Value::object({{"id", member(space, "id")},
                                        {"name", member(space, "name")},
                                        {"templates", entries(member(space, "templates"))},
                                        {"type", member(space, "type")}}));
  }
  Value defaults = Value::array();
  if (auto got = get(host, token, "/api/plotvane-default-templates")) {
    for (const Value& e : *got) {
      if (auto made = entry(e)) defaults.push_back(std::move(*made));
    }
  }
  return Value::object({{"plotvane", std::move(defaults)}, {"spaces", std::move(out_spaces)}});
}

// Starters come first, then the spaces, then the default templates. A null fetched value gives the
// starters alone, so the list can be shown before or without an answer from the service.
std::vector<Template> list(const Value* fetched, const std::vector<Value>& starters) {
  std::vector<Template> out;
  for (const Value& s : starters) {
    const Value& id = member(s, "id");
    const Value& name = member(s, "name");
    // Starters need both a string id and a string name, and are skipped otherwise; fetched
    // templates get substitutes instead.
    if (!id.is_string() || !name.is_string()) continue;
    out.push_back(
        {id.get<std::string>(), name.get<std::string>(), "Starters", member(s, "template_data")});
  }
  if (!fetched) return out;
  const Value& spaces = member(*fetched, "spaces");
  if (spaces.is_array()) {
    // Sorts pointers so that no JSON is copied. They stay valid because fetched is not changed
    // here. Spaces of equal rank keep the service's order.
    std::vector<const Value*> ordered;
    for (const Value& space : spaces) ordered.push_back(&space);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Value* a, const Value* b) { return type_rank(*a) < type_rank(*b); });
    for (const Value* space : ordered) {
      const Value& type = member(*space, "type");
      // Type and space id go into the key so that equal template ids in different spaces stay
      // apart. Template 5 in user space 12 gets the key space:user:12:5.
      const std::string prefix =
          "space:" + (type.is_string() ? type.get<std::string>() : std::string()) + ":" +
          id_text(member(*space, "id")) + ":";
      const std::string title = space_title(*space);
      const Value& list = member(*space, "templates");
      if (!list.is_array()) continue;
      for (const Value& t : list) {
        out.push_back(
            {prefix + id_text(member(t, "id")), name_of(t), title, member(t, "template_data")});
      }
    }
  }
  const Value& defaults = member(*fetched, "plotvane");
  if (defaults.is_array()) {
    for (const Value& t : defaults) {
      out.push_back({"plotvane:" + id_text(member(t, "id")), name_of(t), "Plotvane",
                     member(t, "template_data")});
    }
  }
  return out;
}

Brand brand(const Value& boot, const Template& templ, const SetChoice& choice) {
  Brand b;
  // The default choice takes the style of the first default set, a string choice looks the set up
  // by id, and the plain choice leaves both style and colours empty.
  if (std::holds_alternative<DefaultSet>(choice)) {
    const Value& sets = member(boot, "chartDefaultSets");
    if (sets.is_array() && !sets.empty()) {
      const Value& style = member(sets[0], "style");
      if (style.is_object()) b.style = style;
    }
  } else if (auto* id = std::get_if<std::string>(&choice)) {
    b.style = picker::set_style(boot, *id);
  }
  if (!std::holds_alternative<PlainSet>(choice)) {
    const Value* palette = b.style ? plv_json::find(*b.style, "palette") : nullptr;
    // The palette is taken whole or not at all: one entry that is not a string sends the choice to
    // the organization's colour scheme, where such entries are merely skipped.
    const bool texts =
        palette && palette->is_array() && !palette->empty() &&
        std::all_of(palette->begin(), palette->end(), [](const Value& c) { return c.is_string(); });
    if (texts) {
      for (const Value& c : *palette) b.colours.push_back(c.get<std::string>());
    } else if (const Value* scheme =
                   plv_json::find_path(boot, {"organizationSettings", "colorScheme"});
               scheme && scheme->is_array()) {
      for (const Value& c : *scheme) {
        if (c.is_string()) b.colours.push_back(c.get<std::string>());
      }
    }
  }
  // The font does not depend on the choice of set, so a plain choice gets it too.
  const Value* font = plv_json::find_path(boot, {"organizationSettings", "defaultFont"});
  b.font = font && font->is_string() ? font->get<std::string>() : std::string("Noto Sans");
  // Relies on the key prefix that list gives to templates from spaces.
  b.series_only = templ.key.rfind("space:", 0) == 0;
  return b;
}

}  // namespace plv_pptx_ui::templates
