// The simulated PowerPoint's object model as the add-in's VBA reaches it:
// the open presentations (name, path, saved and read-only state), their
// slides (order, layout, visibility, notes) and shapes, and the add-in's
// charts with their stored documents. The presentation in the window is the
// deck the bridge library sees; the others wait here with their slides.
// Every operation the helper relays to the VBA is answered against it, with
// the errors PowerPoint's object model gives.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plv_json/value.h"
#include "plvmac_sim/deck.h"

namespace plvmac_sim {

struct Presentation {
  std::string name;
  std::string path;  // empty: never saved
  bool read_only = false;
  long saved_at = 0;  // the deck's revision when it was last saved or opened
  // Slides and size while another presentation has the window.
  std::vector<Slide> slides;
  std::size_t current = 0;
  double width = 960, height = 540;
  long revision = 0;
  long long next_slide = 257;
};

// A relayed frame's "key TAB value" lines as a tree: dotted keys become
// members, runs of 0, 1, 2 ... become arrays, values are the decoded texts.
plv_json::Value frame_tree(const std::string& op_text);

// A layout's placeholders: kind and box, for a slide of 960 by 540 points.
struct LayoutPlaceholder {
  std::string kind;  // "title", "subTitle", "body"
  double x, y, w, h;
};
// The layouts of the simulated master, in its order; null for a name it has
// not.
const std::vector<std::string>& layout_names();
const std::vector<LayoutPlaceholder>* layout(const std::string& name);

class Office {
 public:
  // `folder`: the add-in folder, where pictures the VBA writes go.
  Office(Deck& deck, std::string folder);

  // The answer to a relayed operation (its frame's text), or none for an
  // operation this object model does not hold.
  std::optional<std::string> run(const std::string& name, const std::string& op_text);
  // Set when an operation changed the slide in view or PowerPoint's
  // selection: the VBA describes the slide and tells the library.
  bool view_changed = false;

  std::vector<Presentation> presentations;
  std::size_t active = 0;

  // With tracing on (a file "trace" in the add-in folder), writes the
  // presentation in the window to deck.txt there, for tests to read.
  void trace() const;
  // The presentation file: the simulated PowerPoint's own text form.
  std::string saved_text() const;
  plv_base::Status open_text(const std::string& text, Presentation& into);

  // Exposed for tests: the slide entry of one chart and the entries of a
  // slide's charts, as the helper reads slide entries.
  plv_json::Value entry(const Slide& slide, std::size_t index, const DeckChart& chart) const;

 private:
  struct Target {
    Slide* slide = nullptr;
    std::size_t index = 0;
  };
  std::string answer(const std::string& name, const plv_json::Value& args);
  // The presentation an operation names ("presentation": name or path),
  // else the active one; -1 when none is open by that name.
  long presentation_of(const plv_json::Value& args) const;
  // Brings the presentation to the window.
  void activate(std::size_t which);
  Presentation& active_one() { return presentations[active]; }
  bool saved() const;
  // The slide "slide_id" or "index" names, else the one in view; the error
  // answer when the presentation has no such slide.
  std::variant<Target, std::string> slide_target(const plv_json::Value& args);
  // The chart "chart_ref" names, anywhere in the active presentation.
  struct ChartAt {
    Slide* slide = nullptr;
    std::size_t index = 0;
    DeckChart* chart = nullptr;
  };
  std::variant<ChartAt, std::string> chart_target(const plv_json::Value& args);
  plv_json::Value slide_docs(const Slide& slide) const;
  std::size_t index_of(const Slide& slide) const;
  std::optional<std::string> refuse_read_only();
  // The content area under a slide's title, or none on a slide without one.
  std::optional<std::array<double, 4>> content_box(const Slide& slide) const;
  Item* item(Slide& slide, long long shape_id);
  long long next_slide_id();
  void add_placeholders(Slide& slide);
  std::string new_name();

  // The operations (office_ops.cc).
  std::string check_editable(const plv_json::Value& args);
  std::string apply_copies(const plv_json::Value& args);
  std::string relay_chart(const std::string& op, const plv_json::Value& args);
  std::string list_charts(const plv_json::Value& args);
  std::string list_presentations();
  std::string inspect_document(const plv_json::Value& args);
  std::string inspect_slide(const plv_json::Value& args);
  std::string render_slide(const plv_json::Value& args);
  std::string export_chart_png(const plv_json::Value& args);
  std::string get_selection();
  std::string add_slide(const plv_json::Value& args);
  std::string slide_op(const std::string& name, const plv_json::Value& args);
  std::string add_item(const std::string& name, const plv_json::Value& args);
  std::string insert_picture(const plv_json::Value& args);
  std::string shapes_op(const std::string& name, const plv_json::Value& args);
  std::string set_text(const plv_json::Value& args);
  std::string replace_text(const plv_json::Value& args);
  std::string presentation_op(const std::string& name, const plv_json::Value& args);
  std::string export_deck(const plv_json::Value& args);
  std::string select(const plv_json::Value& args);
  std::string place_chart(const plv_json::Value& args);
  std::string same_scale(const std::string& name, const plv_json::Value& args);
  std::string run_commands(const plv_json::Value& args);
  std::string object_model(const plv_json::Value& args);

  Deck& deck_;
  std::string folder_;
  int pictures_ = 0;
  // What deck.txt was last written from: the deck's revision and the
  // presentations that took the window so far (reads leave both alone).
  long activations_ = 0;
  mutable std::pair<long, long> traced_{-1, -1};
};

}  // namespace plvmac_sim
