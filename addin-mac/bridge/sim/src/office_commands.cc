// Ribbon commands run on a slide as one undo step, and the object-model
// walk of "ObjectModel", as the simulated PowerPoint's VBA carries them out.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "office_frame.h"
#include "plv_json/json.h"
#include "plvmac_sim/office.h"

namespace plvmac_sim {
namespace {

using namespace frame;

bool on(const Value& v, const char* key) { return str(v, key) != "false"; }

// What one command does to a shape; false when it does not apply to it.
using Change = std::function<bool(Item&)>;

void each_run(Item& i, const std::function<void(TextRun&)>& f) {
  for (auto& r : i.runs) f(r);
  for (auto& m : i.members) each_run(m, f);
}

std::optional<Change> change_of(const std::string& command, const Value& a) {
  if (command == "format.bold" || command == "format.italic" || command == "format.underline") {
    const bool value = on(a, "on");
    return Change([command, value](Item& i) {
      each_run(i, [&](TextRun& r) {
        (command == "format.bold"     ? r.bold
         : command == "format.italic" ? r.italic
                                      : r.underline) = value;
      });
      return i.has_text() || i.type == kGroup;
    });
  }
  if (command == "format.size") {
    const auto size = number(a, "size");
    if (!size) return std::nullopt;
    return Change([s = *size](Item& i) {
      i.size = s;
      each_run(i, [&](TextRun& r) { r.size = s; });
      return i.has_text();
    });
  }
  if (command == "format.font") {
    const std::string family = str(a, "family");
    return Change([family](Item& i) {
      i.font = family;
      each_run(i, [&](TextRun& r) { r.font = family; });
      return i.has_text();
    });
  }
  if (command == "format.color") {
    const std::string colour = str(a, "color");
    if (rgb_of(colour) < 0) return std::nullopt;
    return Change([colour](Item& i) {
      i.colour = colour;
      each_run(i, [&](TextRun& r) { r.colour = colour; });
      return i.has_text();
    });
  }
  if (command == "format.align" || command == "format.alignLeft" ||
      command == "format.alignCenter" || command == "format.alignRight" ||
      command == "format.justify") {
    std::string align = command == "format.align"         ? str(a, "align")
                        : command == "format.alignLeft"   ? "left"
                        : command == "format.alignCenter" ? "center"
                        : command == "format.alignRight"  ? "right"
                                                          : "justify";
    return Change([align](Item& i) {
      i.align = align;
      return i.has_text();
    });
  }
  if (command == "shape.fill" || command == "shape.line") {
    const std::string colour = on(a, "none") && str(a, "none") == "true" ? "none" : str(a, "color");
    if (colour != "none" && rgb_of(colour) < 0) return std::nullopt;
    const auto width = number(a, "width");
    const bool fill = command == "shape.fill";
    return Change([=](Item& i) {
      (fill ? i.fill : i.line) = colour;
      if (!fill && width) i.line_weight = *width;
      return i.type != kGroup;
    });
  }
  if (command == "shape.move") {
    const auto dx = number(a, "dx"), dy = number(a, "dy"), x = number(a, "x"), y = number(a, "y");
    return Change([=](Item& i) {
      const double mx = x ? *x - i.x : dx.value_or(0), my = y ? *y - i.y : dy.value_or(0);
      i.move_by(mx, my);
      return true;
    });
  }
  if (command == "shape.resize" || command == "shape.setBounds") {
    const auto x = number(a, "x"), y = number(a, "y"), w = number(a, "w"), h = number(a, "h");
    if ((w && *w <= 0) || (h && *h <= 0)) return std::nullopt;
    return Change([=](Item& i) {
      if (x) i.x = *x;
      if (y) i.y = *y;
      if (w) i.w = *w;
      if (h) i.h = *h;
      return i.type != kGroup && i.type != kLine;
    });
  }
  if (command == "shape.rename") {
    const std::string name = str(a, "name");
    if (name.empty()) return std::nullopt;
    return Change([name](Item& i) {
      i.name = name;
      return true;
    });
  }
  if (command == "shape.rotate") {
    const auto by = number(a, "by"), deg = number(a, "deg");
    return Change([=](Item& i) {
      i.rotation = std::fmod(deg ? *deg : i.rotation + by.value_or(0), 360.0);
      return true;
    });
  }
  if (command == "shape.visible") {
    const bool visible = on(a, "visible");
    return Change([visible](Item& i) {
      i.visible = visible;
      return true;
    });
  }
  if (command == "shape.altText") {
    const std::string text = str(a, "text");
    return Change([text](Item& i) {
      i.alt_text = text;
      return true;
    });
  }
  if (command == "shape.change") {
    const std::string preset = str(a, "preset");
    return Change([preset](Item& i) {
      i.preset = preset;
      return i.type == kAutoShape;
    });
  }
  return std::nullopt;
}

std::vector<long long> ids_of(const Value& a) {
  std::vector<long long> out;
  if (const Value* ids = at(a, "ids"); ids && ids->is_array())
    for (const auto& id : *ids)
      if (id.is_string()) out.push_back(std::atoll(id.get<std::string>().c_str()));
  return out;
}

// The z-order commands move shapes and charts alike.
bool arrange(Slide& s, const std::string& command, const std::vector<long long>& ids) {
  struct Z {
    long long* z;
    long long id;
  };
  std::vector<Z> all;
  for (auto& c : s.charts) all.push_back({&c.z, c.shape_id});
  for (auto& i : s.items) all.push_back({&i.z, i.id});
  std::sort(all.begin(), all.end(), [](const Z& a, const Z& b) { return *a.z < *b.z; });
  for (long long id : ids) {
    auto it = std::find_if(all.begin(), all.end(), [&](const Z& z) { return z.id == id; });
    if (it == all.end()) return false;
    const Z moving = *it;
    all.erase(it);
    std::size_t to = static_cast<std::size_t>(it - all.begin());
    if (command == "arrange.bringToFront") to = all.size();
    if (command == "arrange.sendToBack") to = 0;
    if (command == "arrange.bringForward") to = std::min(all.size(), to + 1);
    if (command == "arrange.sendBackward") to = to ? to - 1 : 0;
    all.insert(all.begin() + static_cast<long>(to), moving);
  }
  long long z = 1;
  for (auto& e : all) *e.z = z++;
  s.next_z = z;
  return true;
}

}  // namespace

std::string Office::run_commands(const Value& args) {
  if (auto r = refuse_read_only()) return *r;
  auto t = slide_target(args);
  if (auto* e = std::get_if<std::string>(&t)) return failed("not_found", *e);
  Target target = std::get<Target>(t);
  target.slide->number_charts();
  // Run on a copy of the slide: the step lands whole or not at all.
  Slide work = *target.slide;
  const Value* commands = at(args, "commands");
  if (!commands || !commands->is_array() || commands->size() == 0)
    return failed("invalid_args", "commands lists the commands to run");
  Value results = Value::array();
  for (std::size_t k = 0; k < commands->size(); ++k) {
    const Value& c = (*commands)[k];
    const std::string command = str(c, "command");
    const Value* a = at(c, "args");
    const Value none = Value::object();
    const Value& cargs = a ? *a : none;
    const std::string where = "commands[" + std::to_string(k) + "] " + command;
    const auto ids = ids_of(cargs);
    if (command.rfind("arrange.", 0) == 0 && command != "arrange.group" &&
        command != "arrange.ungroup" && command.find("align") == std::string::npos &&
        command.find("distribute") == std::string::npos &&
        command.find("flip") == std::string::npos) {
      if (!arrange(work, command, ids))
        return failed("not_found",
                      where + ": a shape of ids is not on slide " + std::to_string(target.index));
    } else if (command == "arrange.group") {
      if (ids.size() < 2)
        return failed("invalid_args", where + ": a group takes two shapes or more");
      Item group;
      group.type = kGroup;
      group.id = work.next_shape++;
      group.name = "Group " + std::to_string(group.id - 1);
      double l = 1e9, tp = 1e9, r = -1e9, b = -1e9;
      for (long long id : ids) {
        auto it = std::find_if(work.items.begin(), work.items.end(),
                               [&](const Item& i) { return i.id == id; });
        if (it == work.items.end())
          return failed("not_found", where + ": no shape " + std::to_string(id) +
                                         " to group (charts stay alone)");
        l = std::min(l, it->x);
        tp = std::min(tp, it->y);
        r = std::max(r, it->x + it->w);
        b = std::max(b, it->y + it->h);
        group.z = std::max(group.z, it->z);
        group.members.push_back(*it);
        work.items.erase(it);
      }
      group.x = l;
      group.y = tp;
      group.w = r - l;
      group.h = b - tp;
      work.items.push_back(std::move(group));
    } else if (command == "arrange.ungroup") {
      for (long long id : ids) {
        auto it = std::find_if(work.items.begin(), work.items.end(),
                               [&](const Item& i) { return i.id == id && i.type == kGroup; });
        if (it == work.items.end())
          return failed("not_found", where + ": no group " + std::to_string(id));
        std::vector<Item> members = std::move(it->members);
        work.items.erase(it);
        for (auto& m : members) {
          m.z = work.next_z++;
          work.items.push_back(std::move(m));
        }
      }
    } else if (auto change = change_of(command, cargs)) {
      if (ids.empty()) return failed("invalid_args", where + ": ids lists the shapes");
      for (long long id : ids) {
        if (std::any_of(work.charts.begin(), work.charts.end(),
                        [&](const DeckChart& ch) { return ch.shape_id == id; }))
          return failed("invalid_args", where + ": shape " + std::to_string(id) +
                                            " is a Plotvane chart; the chart tools change it");
        auto it = std::find_if(work.items.begin(), work.items.end(),
                               [&](const Item& i) { return i.id == id; });
        if (it == work.items.end())
          return failed("not_found", where + ": no shape " + std::to_string(id) + " on slide " +
                                         std::to_string(target.index));
        if (!(*change)(*it))
          return failed("invalid_args", where + ": shape " + std::to_string(id) + " (" + it->name +
                                            ") has nothing this command changes");
      }
    } else {
      return failed("not_supported",
                    where + ": the simulated PowerPoint does not run this command");
    }
    Value one = Value::object();
    one["command"] = Value(command);
    one["ok"] = Value(true);
    results.push_back(std::move(one));
  }
  deck_.will_change();
  *target.slide = std::move(work);
  Value out = Value::object();
  out["ok"] = Value(true);
  out["ran"] = Value(static_cast<std::int64_t>(commands->size()));
  out["results"] = std::move(results);
  out["slide_id"] = Value(static_cast<std::int64_t>(target.slide->id));
  return plv_json::dump(out);
}

namespace {

// A typed argument of the walk: "i:3", "d:2.5", "s:Title 1", "b:true".
struct Arg {
  char kind = 's';
  std::string text;
  double number() const { return std::atof(text.c_str()); }
};
Arg arg_of(const Value& v) {
  const std::string t = v.is_string() ? v.get<std::string>() : std::string();
  if (t.size() >= 2 && t[1] == ':') return Arg{t[0], t.substr(2)};
  return Arg{'s', t};
}

std::string not_member(const std::string& object, const std::string& member) {
  return failed("object_model",
                object + " has no member " + member +
                    " (run-time error 438: Object doesn't support this property or method)");
}
std::string out_of_range(const std::string& member) {
  return failed("object_model", member + ": the index is out of range (run-time error 9)");
}

}  // namespace

std::string Office::object_model(const Value& args) {
  const std::string action = str(args, "action").empty() ? "get" : str(args, "action");
  const Value* segments = at(args, "segments");
  if (!segments || !segments->is_array() || segments->size() == 0)
    return failed("invalid_args", "the walk names no member");
  // Where the walk stands: the kind of object and what it points at.
  enum class K {
    App,
    Presentations,
    Pres,
    PageSetup,
    Slides,
    Slide,
    Shapes,
    Shape,
    Chart,
    TextFrame,
    TextRange,
    Font,
    Value
  };
  K k = K::App;
  Slide* slide = nullptr;
  std::size_t slide_index = 0;
  Item* shape = nullptr;
  DeckChart* chart = nullptr;
  Value got;
  const std::size_t n = segments->size();
  const bool changing = action != "get";
  if (changing)
    if (auto r = refuse_read_only()) return *r;
  for (std::size_t s = 0; s < n; ++s) {
    const Value& seg = (*segments)[s];
    const std::string name = str(seg, "name");
    std::vector<Arg> margs;
    if (const Value* a = at(seg, "args"); a && a->is_array())
      for (const auto& x : *a) margs.push_back(arg_of(x));
    const bool last = s + 1 == n;
    const bool set = last && action == "set";
    Arg value = arg_of(at(args, "value") ? *at(args, "value") : Value());
    auto index_arg = [&](std::size_t count) -> std::optional<std::size_t> {
      if (margs.empty() || (margs[0].kind != 'i' && margs[0].kind != 'd')) return std::nullopt;
      const double i = margs[0].number();
      if (i < 1 || i > static_cast<double>(count)) return std::nullopt;
      return static_cast<std::size_t>(i);
    };
    auto settable = [&](const char* what) {
      return failed("object_model", std::string(what) + " is read-only");
    };
    switch (k) {
      case K::App:
        if (name == "ActivePresentation")
          k = K::Pres;
        else if (name == "Presentations" && margs.empty())
          k = K::Presentations;
        else if (name == "Presentations") {
          std::optional<std::size_t> which;
          if (margs[0].kind == 's') {
            Value named = Value::object();
            named["presentation"] = Value(margs[0].text);
            const long w = presentation_of(named);
            if (w >= 0) which = static_cast<std::size_t>(w) + 1;
          } else {
            which = index_arg(presentations.size());
          }
          if (!which) return out_of_range("Presentations");
          activate(*which - 1);
          k = K::Pres;
        } else if (name == "Name")
          got = Value("Microsoft PowerPoint"), k = K::Value;
        else if (name == "Version")
          got = Value("16.0"), k = K::Value;
        else
          return not_member("Application", name);
        break;
      case K::Presentations:
        if (name == "Count")
          got = Value(static_cast<double>(presentations.size())), k = K::Value;
        else
          return not_member("Presentations", name);
        break;
      case K::Pres: {
        Presentation& p = presentations[active];
        if (name == "Slides")
          k = K::Slides;
        else if (name == "PageSetup")
          k = K::PageSetup;
        else if (name == "Name")
          got = Value(p.name), k = K::Value;
        else if (name == "FullName")
          got = Value(p.path.empty() ? p.name : p.path), k = K::Value;
        else if (name == "ReadOnly")
          got = Value(p.read_only), k = K::Value;
        else if (name == "Saved") {
          if (set) {
            if (value.kind != 'b')
              return failed("object_model", "Saved takes True or False (run-time error 13)");
            if (value.text == "true") p.saved_at = deck_.revision();
            got = Value(saved());
          } else {
            got = Value(saved());
          }
          k = K::Value;
        } else
          return not_member("Presentation", name);
        if (set && name != "Saved") return settable(name.c_str());
        break;
      }
      case K::PageSetup:
        if (name == "SlideWidth")
          got = Value(deck_.width);
        else if (name == "SlideHeight")
          got = Value(deck_.height);
        else
          return not_member("PageSetup", name);
        if (set) return settable(name.c_str());
        k = K::Value;
        break;
      case K::Slides:
        if (name == "Count") {
          got = Value(static_cast<double>(deck_.slides.size()));
          k = K::Value;
        } else if (name == "Item" || (name == "FindBySlideID" && !margs.empty())) {
          std::optional<std::size_t> i;
          if (name == "Item") i = index_arg(deck_.slides.size());
          for (std::size_t x = 0; name != "Item" && x < deck_.slides.size(); ++x)
            if (deck_.slides[x].id == static_cast<long long>(margs[0].number())) i = x + 1;
          if (!i) return out_of_range("Slides." + name);
          slide_index = *i;
          slide = &deck_.slides[*i - 1];
          k = K::Slide;
        } else {
          return not_member("Slides", name);
        }
        break;
      case K::Slide:
        if (name == "Shapes" && margs.empty()) {
          k = K::Shapes;
          slide->number_charts();
          break;
        }
        if (name == "SlideID")
          got = Value(static_cast<double>(slide->id));
        else if (name == "SlideIndex")
          got = Value(static_cast<double>(slide_index));
        else if (name == "Hidden") {
          if (set) {
            deck_.will_change();
            slide->hidden = value.text == "true" || value.number() != 0;
          }
          got = Value(slide->hidden);
        } else if (name == "Notes") {
          if (set) {
            deck_.will_change();
            slide->notes = value.text;
          }
          got = Value(slide->notes);
        } else if (name == "Layout")
          got = Value(slide->layout);
        else
          return not_member("Slide", name);
        if (set && name != "Hidden" && name != "Notes") return settable(name.c_str());
        k = K::Value;
        break;
      case K::Shapes:
        if (name == "Count") {
          got = Value(static_cast<double>(slide->items.size() + slide->charts.size()));
          k = K::Value;
        } else if (name == "Item") {
          if (margs.empty()) return out_of_range("Shapes.Item");
          // By z-order position, or by name.
          struct P {
            long long z;
            Item* item;
            DeckChart* chart;
            std::string name;
          };
          std::vector<P> all;
          for (auto& c : slide->charts)
            all.push_back({c.z, nullptr, &c, "Plotvane Chart " + std::to_string(c.shape_id)});
          for (auto& i : slide->items) all.push_back({i.z, &i, nullptr, i.name});
          std::stable_sort(all.begin(), all.end(),
                           [](const P& a, const P& b) { return a.z < b.z; });
          const P* found = nullptr;
          if (margs[0].kind == 's') {
            for (const auto& p : all)
              if (p.name == margs[0].text) found = &p;
          } else if (auto i = index_arg(all.size())) {
            found = &all[*i - 1];
          }
          if (!found) return out_of_range("Shapes.Item");
          shape = found->item;
          chart = found->chart;
          k = shape ? K::Shape : K::Chart;
        } else {
          return not_member("Shapes", name);
        }
        break;
      case K::Chart:
        if (name == "Id")
          got = Value(static_cast<double>(chart->shape_id));
        else if (name == "Name")
          got = Value("Plotvane Chart " + std::to_string(chart->shape_id));
        else if (name == "Left")
          got = Value(chart->left);
        else if (name == "Top")
          got = Value(chart->top);
        else if (name == "Width")
          got = Value(chart->width);
        else if (name == "Height")
          got = Value(chart->height);
        else if (name == "Type")
          got = Value(static_cast<double>(kGroup));
        else if (name == "HasTextFrame")
          got = Value(false);
        else
          return not_member("Shape", name);
        if (changing)
          return failed(
              "object_model",
              "a Plotvane chart changes through the chart tools (place_chart, edit_chart)");
        k = K::Value;
        break;
      case K::Shape: {
        double* number_member = name == "Left"       ? &shape->x
                                : name == "Top"      ? &shape->y
                                : name == "Width"    ? &shape->w
                                : name == "Height"   ? &shape->h
                                : name == "Rotation" ? &shape->rotation
                                                     : nullptr;
        if (number_member) {
          if (set) {
            if (value.kind != 'i' && value.kind != 'd')
              return failed("object_model", name + " takes a number (run-time error 13)");
            deck_.will_change();
            *number_member = value.number();
          }
          got = Value(*number_member);
        } else if (name == "Name") {
          if (set) {
            deck_.will_change();
            shape->name = value.text;
          }
          got = Value(shape->name);
        } else if (name == "Visible") {
          if (set) {
            deck_.will_change();
            shape->visible = value.text == "true" || value.number() != 0;
          }
          got = Value(shape->visible);
        } else if (name == "Id" || name == "Type" || name == "HasTextFrame" ||
                   name == "ZOrderPosition") {
          if (set) return settable(name.c_str());
          got = name == "Id"             ? Value(static_cast<double>(shape->id))
                : name == "Type"         ? Value(static_cast<double>(shape->type))
                : name == "HasTextFrame" ? Value(shape->has_text())
                                         : Value(static_cast<double>(shape->z));
        } else if (name == "TextFrame" && shape->has_text()) {
          k = K::TextFrame;
          break;
        } else if (name == "Delete" && action == "call" && last) {
          deck_.will_change();
          const long long id = shape->id;
          slide->items.erase(std::remove_if(slide->items.begin(), slide->items.end(),
                                            [&](const Item& i) { return i.id == id; }),
                             slide->items.end());
          got = Value();
        } else {
          return not_member("Shape", name);
        }
        k = K::Value;
        break;
      }
      case K::TextFrame:
        if (name == "TextRange")
          k = K::TextRange;
        else if (name == "HasText")
          got = Value(!shape->text().empty()), k = K::Value;
        else
          return not_member("TextFrame", name);
        break;
      case K::TextRange:
        if (name == "Text") {
          if (set) {
            deck_.will_change();
            shape->set_text(value.text);
          }
          got = Value(shape->text());
          k = K::Value;
        } else if (name == "Font") {
          k = K::Font;
        } else {
          return not_member("TextRange", name);
        }
        break;
      case K::Font:
        if (name == "Size" || name == "Bold" || name == "Italic" || name == "Name") {
          if (set) {
            deck_.will_change();
            if (name == "Size") shape->size = value.number();
            if (name == "Name") shape->font = value.text;
            for (auto& r : shape->runs) {
              if (name == "Size") r.size = value.number();
              if (name == "Name") r.font = value.text;
              if (name == "Bold") r.bold = value.text == "true";
              if (name == "Italic") r.italic = value.text == "true";
            }
          }
          const TextRun* r = shape->runs.empty() ? nullptr : &shape->runs.front();
          got = name == "Size"   ? Value(r && r->size > 0 ? r->size : shape->size)
                : name == "Name" ? Value(r && !r->font.empty() ? r->font : shape->font)
                : name == "Bold" ? Value(r && r->bold)
                                 : Value(r && r->italic);
          k = K::Value;
        } else {
          return not_member("Font", name);
        }
        break;
      case K::Value:
        return failed("object_model",
                      "a value has no member " + name + " (run-time error 424: Object required)");
    }
  }
  Value out = Value::object();
  out["ok"] = Value(true);
  out["path"] = Value(str(args, "path"));
  if (k == K::Value) {
    out["value"] = got;
  } else {
    static const char* names[] = {
        "Application", "Presentations", "Presentation", "PageSetup", "Slides", "Slide", "Shapes",
        "Shape",       "Shape",         "TextFrame",    "TextRange", "Font",   ""};
    out["object"] = Value(names[static_cast<int>(k)]);
  }
  return plv_json::dump(out);
}

}  // namespace plvmac_sim
