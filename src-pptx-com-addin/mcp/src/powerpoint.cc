// The PowerPoint tools: presentations, slides, shapes, text, export and the
// user's selection, each one operation relayed to the add-in.
#include "plv_pptx_mac_mcp/paths.h"
#include "plv_pptx_mac_mcp/tools.h"

namespace plv_pptx_mac_mcp::tools {

namespace {

// Tools without arguments pass this on as it is; the others add their entries to it first.
Value props() { return Value::object(); }

// Builds a JSON Schema string limited to the given names. The description key is left out
// altogether when none is passed, rather than written as null.
Value enum_string(const std::vector<const char*>& names, const char* description = nullptr) {
  Value e = Value::array();
  for (const char* n : names) e.push_back(Value(n));
  Value v = Value::object();
  v["type"] = "string";
  if (description) v["description"] = description;
  v["enum"] = std::move(e);
  return v;
}

// Both bounds are inclusive in JSON Schema, so an outline weight of exactly 0 or 100 is valid.
Value ranged_number(const char* description, double lo, double hi) {
  Value v = Value::object();
  v["type"] = "number";
  v["description"] = description;
  v["minimum"] = lo;
  v["maximum"] = hi;
  return v;
}

// The shape box, then the extra entries.
Value box(const Value& extra) {
  // None of the four entries is marked as required here. Each tool decides that in its own list:
  // add_shape asks for all four, add_text_box leaves h optional, and insert_table and
  // insert_picture require none of them.
  Value p = Value::object();
  p["x"] = num("Left in points");
  p["y"] = num("Top in points");
  p["w"] = size("Width in points");
  p["h"] = size("Height in points");
  return merged(std::move(p), extra);
}

// Fills one Spec. In the calls below, slide is true exactly when the schema comes from
// slide_props, and the two must be kept in step. Effect is 0 for tools that read, render or change
// only the view, 1 for those that add, change or write something, and 2 for closing and deleting.
Spec op(std::string_view name, std::string_view title, std::string_view operation,
        std::uint8_t effect, bool slide, Value schema, std::string description,
        std::vector<PathArg> path_args = {}) {
  Spec s;
  // The operation string is what the helper receives, and mac::stage compares RenderSlide,
  // InsertPicture and Export with it letter by letter. Renaming one of these in a single place
  // would stop its files from being staged.
  s.handler = BridgeOperation{operation};
  s.description = std::move(description);
  s.input_schema = std::move(schema);
  // Callers pass string literals for name and title, which outlive every Spec, so it makes no
  // difference whether Spec keeps views or copies.
  s.name = name;
  s.title = title;
  s.path_args = std::move(path_args);
  s.needs_slide = slide;
  s.effect = effect;
  return s;
}

// The starting schema for tools that act on a whole deck. None of them lists presentation as
// required, so a call may leave it out.
Value only_presentation() {
  Value p = Value::object();
  p["presentation"] = presentation();
  return p;
}

}  // namespace

// Builds the list afresh on each call, in the order written. Tools with arguments of their own get
// a block scope, so p and own can be reused without entries leaking from one schema into the next.
// The second argument of obj and slide_props names the arguments a call must give.
std::vector<Spec> powerpoint_specs() {
  std::vector<Spec> out;
  const std::vector<std::string_view> none;

  out.push_back(op("ping", "Ping", "Ping", 0, false, obj(props(), none),
                   "Checks that PowerPoint and the add-in answer; returns the add-in's version, "
                   "protocol and PowerPoint's process id. Starts PowerPoint when it is not "
                   "running."));
  out.push_back(op("list_presentations", "List presentations", "ListPresentations", 0, false,
                   obj(props(), none),
                   "Every presentation open in PowerPoint: name, full path, whether it is "
                   "active, saved or read-only, slide count and slide size in points."));
  out.push_back(op("inspect_document", "Inspect presentation", "InspectDocument", 0, false,
                   obj(only_presentation(), none),
                   "One presentation: slide size in points; every slide with its slide_id, "
                   "index, layout and master name, hidden flag and shape count; the masters "
                   "with their layouts, theme colours and theme fonts."));
  {
    // runs is optional, and its default appears only in the description; the schema entry made
    // here carries no default of its own.
    Value p = props();
    p["runs"] = boolean("Include text runs (default true)");
    out.push_back(op("inspect_slide", "Inspect slide", "InspectSlide", 0, true,
                     slide_props(p, none),
                     "One slide's shapes in z-order: shape_id, name, type (MsoShapeType), box "
                     "{left, top, width, height} in points, rotation, z_order, placeholder "
                     "type, text with runs (font, size, bold, italic, colour), fill, line and "
                     "tags. A Plotvane chart is one shape with a chart_ref; its parts are not "
                     "listed."));
  }
  {
    Value p = props();
    // The range of 16 to 4096 and the default of 1280 named in the text are the same as for width
    // in the export tool, so a change to one should be made in both.
    p["width"] = int_("Image width in pixels (default " + std::to_string(1280) +
                          "); the height follows the slide's shape",
                      16, 4096);
    Spec s = op("render_slide", "Render slide", "RenderSlide", 0, true, slide_props(p, none),
                "Renders a slide as PowerPoint draws it and returns a PNG image, to check your "
                "work visually.");
    // Replaces the plain relay that op has just set, because this tool returns an image rather
    // than the bare answer. Name, schema and the slide requirement from op stay as they are.
    s.handler = SlideRender{};
    out.push_back(std::move(s));
  }
  out.push_back(op("new_presentation", "New presentation", "NewPresentation", 1, false,
                   obj(props(), none),
                   "Opens a new, empty presentation in PowerPoint and makes it active. Returns "
                   "its name; save it with save_presentation and a path."));
  {
    Value p = props();
    // The limit of 1024 matches the longest path that paths::check_in accepts. mac::stage has no
    // case for this operation, so the add-in gets the user's own path and not a staged copy.
    p["path"] = string("Absolute path of a .pptx (or .ppt, .potx, .odp) file", 1024);
    p["read_only"] = boolean("Open read-only (default false)");
    out.push_back(op("open_presentation", "Open presentation", "OpenPresentation", 1, false,
                     obj(p, {"path"}),
                     "Opens a presentation file (an absolute path in your user folder) in "
                     "PowerPoint and makes it active; a deck that is open already is not "
                     "opened twice.",
                     {{"path", paths::kPresentationToOpen}}));
  }
  {
    Value p = only_presentation();
    p["path"] = string("Absolute path of a .pptx file to save as", 1024);
    // path is not required, because leaving it out means saving in place. The path rule at the end
    // concerns a path that is given; for this kind check_in wants an existing parent folder, not
    // an existing file.
    out.push_back(op("save_presentation", "Save presentation", "SavePresentation", 1, false,
                     obj(p, none),
                     "Saves a presentation. Without path it saves in place; with path (a .pptx "
                     "in your user folder) it saves as that file, which the deck then is. A "
                     "deck never saved needs a path.",
                     {{"path", paths::kPresentationToWrite}}));
  }
  {
    Value p = only_presentation();
    // Neither flag is required, so a bare call is valid input. The refusal to drop unsaved
    // changes, described below, is therefore up to whoever carries out the operation and does not
    // come from the schema.
    p["save"] = boolean("Save unsaved changes first");
    p["discard"] = boolean("Drop unsaved changes");
    out.push_back(op("close_presentation", "Close presentation", "ClosePresentation", 2, false,
                     obj(p, none),
                     "Closes a presentation. With unsaved changes it refuses unless save: true "
                     "(saves first) or discard: true (drops them) is given; ask the user before "
                     "discarding."));
  }
  {
    Value p = only_presentation();
    p["layout"] = string("Layout name", 256);
    // Positions count from 1, as in move_slide, and both tools share the upper bound of 100000.
    p["index"] = int_("Position from 1 (default after the last slide)", 1, 100000);
    p["title"] = string("Title text", 100000);
    p["body"] = string("Body text; one paragraph per line", 100000);
    // The slide flag is false although this is a slide tool: it creates a slide in a deck and has
    // no existing one to name. Every argument is optional, so an empty call is valid and takes the
    // defaults given in the description.
    out.push_back(op("add_slide", "Add slide", "AddSlide", 1, false, obj(p, none),
                     "Adds a slide with a layout by its name (from inspect_document's masters, "
                     "such as \"Title and Content\" or \"Blank\"), at index (default the end), "
                     "with optional title and body text for the layout's placeholders. Default "
                     "layout: the one of the slide before. Returns its slide_id."));
  }
  out.push_back(op("duplicate_slide", "Duplicate slide", "DuplicateSlide", 1, true,
                   slide_props(props(), none),
                   "Duplicates a slide; the copy follows it. Returns the copy's slide_id."));
  // Effect 2 puts this with delete_shapes and close_presentation, the only other tools here that
  // carry it.
  out.push_back(op("delete_slide", "Delete slide", "DeleteSlide", 2, true,
                   slide_props(props(), none), "Deletes a slide (one Ctrl+Z brings it back)."));
  {
    Value p = props();
    // Required, unlike the index of add_slide, because a move without a destination has no
    // sensible default.
    p["to_index"] = int_("New position from 1", 1, 100000);
    out.push_back(op("move_slide", "Move slide", "MoveSlide", 1, true, slide_props(p, {"to_index"}),
                     "Moves a slide to position to_index (from 1)."));
  }
  // Effect 0, since only the view changes and the deck does not; select is classed the same way
  // for the same reason.
  out.push_back(op("go_to_slide", "Go to slide", "GoToSlide", 0, true, slide_props(props(), none),
                   "Shows a slide in PowerPoint's window, so the user sees what you work on."));
  {
    Value p = props();
    // The text is required even for clearing the notes. An empty string clears them, so a call
    // that merely forgot the text cannot be taken for a request to erase.
    p["text"] = string("Notes text; one paragraph per line", 100000);
    out.push_back(op("set_notes", "Set speaker notes", "SetNotes", 1, true,
                     slide_props(p, {"text"}),
                     "Replaces a slide's speaker notes (empty text clears them)."));
  }
  {
    Value p = props();
    // One tool serves both directions, true to hide and false to show, so the flag is required and
    // has no default.
    p["hidden"] = boolean("true hides the slide");
    out.push_back(op("set_slide_hidden", "Hide or show slide", "SetSlideHidden", 1, true,
                     slide_props(p, {"hidden"}),
                     "Hides a slide from the slide show, or shows it again."));
  }
  {
    Value own = props();
    // This list is the complete set of names the schema admits, while the description further down
    // mentions only some of them. A new preset has to be added here before a call can use it.
    own["preset"] = enum_string({"rect",
                                 "parallelogram",
                                 "trapezoid",
                                 "diamond",
                                 "roundRect",
                                 "octagon",
                                 "triangle",
                                 "rtTriangle",
                                 "ellipse",
                                 "hexagon",
                                 "plus",
                                 "pentagon",
                                 "can",
                                 "cube",
                                 "bevel",
                                 "foldedCorner",
                                 "smileyFace",
                                 "donut",
                                 "noSmoking",
                                 "blockArc",
                                 "heart",
                                 "lightningBolt",
                                 "sun",
                                 "moon",
                                 "arc",
                                 "plaque",
                                 "leftBracket",
                                 "rightBracket",
                                 "leftBrace",
                                 "rightBrace",
                                 "rightArrow",
                                 "leftArrow",
                                 "upArrow",
                                 "downArrow",
                                 "leftRightArrow",
                                 "upDownArrow",
                                 "homePlate",
                                 "chevron",
                                 "flowChartProcess",
                                 "flowChartDecision",
                                 "flowChartTerminator",
                                 "star4",
                                 "star5",
                                 "star8",
                                 "wedgeRectCallout",
                                 "wedgeRoundRectCallout",
                                 "wedgeEllipseCallout",
                                 "star6",
                                 "frame",
                                 "cloud"},
                                "Preset name");
    own["fill"] = colour("Fill #RRGGBB or none");
    own["line"] = colour("Outline #RRGGBB or none");
    own["line_weight"] = ranged_number("Outline weight in points", 0, 100);
    own["name"] = string("Shape name", 256);
    // The schema is built from the inside out: own holds the entries particular to this tool, box
    // adds position and size, with_text wraps that, and slide_props comes last with the required
    // names. The preset and the whole box must be given; text, fill and outline may be left out.
    out.push_back(op("add_shape", "Add shape", "AddShape", 1, true,
                     slide_props(with_text(box(own)), {"preset", "x", "y", "w", "h"}),
                     "Inserts a preset shape (rect, roundRect, ellipse, triangle, diamond, "
                     "rightArrow, chevron, star5, heart, cloud, wedgeRectCallout, ...) in the "
                     "box x, y, w, h, with optional text or runs, fill and outline (#RRGGBB or "
                     "none). Lines: add_line. Returns the shape with its shape_id."));
  }
  {
    Value own = props();
    own["align"] = enum_string({"left", "center", "right", "justify"});
    own["name"] = string("Shape name", 256);
    // h is missing from the required names on purpose of the tool's sizing: PowerPoint grows the
    // box to fit its text, so a height is only a starting value.
    out.push_back(op("add_text_box", "Add text box", "AddTextBox", 1, true,
                     slide_props(with_text(box(own)), {"x", "y", "w"}),
                     "Inserts a text box at x, y, w wide (h default 40; PowerPoint grows it to "
                     "fit the text), with text or runs, font, size, bold, italic, colour and "
                     "align. Returns the shape with its shape_id."));
  }
  {
    Value p = props();
    // Two end points are used rather than the shared box because a line has a direction. A line
    // from 100, 100 to 20, 50 runs up and to the left, which a corner with a width and height
    // could not express, and the arrow values start and end depend on that direction.
    p["x1"] = num("Start x");
    p["y1"] = num("Start y");
    p["x2"] = num("End x");
    p["y2"] = num("End y");
    p["colour"] = colour("Line colour #RRGGBB");
    p["weight"] = ranged_number("Weight in points", 0, 100);
    p["arrow"] = enum_string({"none", "start", "end", "both"});
    out.push_back(op("add_line", "Add line", "AddLine", 1, true,
                     slide_props(p, {"x1", "y1", "x2", "y2"}),
                     "Draws a straight line from x1, y1 to x2, y2 (points), with colour, weight "
                     "and an optional arrowhead."));
  }
  {
    Value own = props();
    // The file is read on this side: mac::stage copies it into the add-in's staging folder and
    // sends that path instead. The copy is deleted again when the answer arrives, whether the
    // insertion worked or not.
    own["path"] = string("Absolute path of a .png, .jpg, .gif, .svg, ... file", 1024);
    out.push_back(op("insert_picture", "Insert picture", "InsertPicture", 1, true,
                     slide_props(box(own), {"path"}),
                     "Inserts a picture file (absolute path in your user folder) at x, y; w and "
                     "h scale it (give one or both; default its own size).",
                     {{"path", paths::kPictureToRead}}));
  }
  {
    Value own = props();
    own["rows"] = int_("Rows", 1, 75);
    own["cols"] = int_("Columns", 1, 75);
    // An array as the JSON Schema type means that either is allowed, so a cell can be given as
    // "12" or as 12.
    Value cell_types = Value::array();
    cell_types.push_back(Value("string"));
    cell_types.push_back(Value("number"));
    Value cell = Value::object();
    cell["type"] = std::move(cell_types);
    Value row = Value::object();
    row["type"] = "array";
    row["maxItems"] = 75;
    row["items"] = std::move(cell);
    // cell, row and data are nested from the inside out, and each is moved into the next one, so
    // an inner value must be finished before its move and not touched afterwards.
    Value data = Value::object();
    data["type"] = "array";
    data["maxItems"] = 75;
    data["items"] = std::move(row);
    own["data"] = std::move(data);
    // The caps of 75 on data repeat those on rows and cols but do not tie them together: the
    // schema does not compare the size of data with the rows and cols of the same call.
    out.push_back(op("insert_table", "Insert table", "InsertTable", 1, true,
                     slide_props(box(own), {"rows", "cols"}),
                     "Inserts a table of rows x cols (up to 75 each) in the box x, y, w, h, "
                     "with optional cell text (data: rows of strings)."));
  }
  {
    Value p = props();
    p["shape_ids"] = shape_ids();
    // shape_ids is required here, in contrast to select, where leaving it out has a meaning of its
    // own.
    out.push_back(op("delete_shapes", "Delete shapes", "DeleteShapes", 2, true,
                     slide_props(p, {"shape_ids"}),
                     "Deletes shapes from a slide by shape_id (one Ctrl+Z brings them back)."));
  }
  {
    Value p = props();
    p["shape_ids"] = shape_ids();
    // Offsets are plain numbers without a range, since a copy may also go left or up with a
    // negative value. Giving neither is valid; the description states the default of 10 points
    // each way.
    p["dx"] = num("Offset right");
    p["dy"] = num("Offset down");
    out.push_back(op("duplicate_shapes", "Duplicate shapes", "DuplicateShapes", 1, true,
                     slide_props(p, {"shape_ids"}),
                     "Duplicates shapes on their slide, offset by dx, dy points (default 10, "
                     "10). Returns the copies' shape_ids."));
  }
  {
    Value own = props();
    // Only the shape's id is required next to the slide. The text entries come from with_text, the
    // same helper that add_shape and add_text_box use, so a change there reaches all three tools.
    own["shape_id"] = int_("Shape id from inspect_slide", 1, 2147483647);
    out.push_back(op("set_text", "Set text", "SetText", 1, true,
                     slide_props(with_text(own), {"shape_id"}),
                     "Replaces a shape's text: plain text (keeps the first run's formatting, "
                     "plus any font fields given) or runs with their own font, size, bold, "
                     "italic and colour."));
  }
  {
    Value p = only_presentation();
    // Declared by hand as an optional entry, because here a slide merely narrows the search. Going
    // through slide_props with the slide flag set would mark the tool as one that needs a slide,
    // and a search of the whole deck would no longer fit.
    p["slide_id"] =
        int_("Slide id from inspect_document (stable while slides move)", 1, 2147483647);
    p["find"] = string("Text to find", 1000);
    p["replace"] = string("Replacement (empty deletes)", 10000);
    p["match_case"] = boolean("Match case");
    p["whole_words"] = boolean("Whole words only");
    out.push_back(op("replace_text", "Replace text", "ReplaceText", 1, false, obj(p, {"find"}),
                     "Finds and replaces text in every shape and table of the presentation (or "
                     "of one slide_id), as one undo entry. Returns how many were replaced. "
                     "Charts are left alone."));
  }
  {
    Value p = only_presentation();
    p["format"] = enum_string({"pdf", "pptx", "png"});
    // What the path means depends on format: a file for pdf and pptx, a folder for png, so no
    // single path kind could describe it. mac::stage makes the same split, giving png a staging
    // folder and the others one staging file with the extension of the user's path.
    p["path"] = string("Absolute file path (pdf, pptx) or folder (png)", 1024);
    p["width"] = int_("PNG width in pixels (default 1280)", 16, 4096);
    // Read-only for the deck, but it writes files and may replace one.
    out.push_back(op("export", "Export", "Export", 1, false, obj(p, {"format", "path"}),
                     "Exports the presentation: format pdf (a .pdf path), pptx (a copy at a "
                     ".pptx path; the open deck stays as it is) or png (one PNG per slide into "
                     "the folder path, width pixels wide). Paths are absolute, in your user "
                     "folder."));
  }
  out.push_back(op("get_selection", "Get selection", "GetSelection", 0, false, obj(props(), none),
                   "What the user has selected in PowerPoint: the slide in view, the selected "
                   "slides, shapes (with chart_ref for charts) or text. Use it when the user "
                   "says \"this shape\" or \"this slide\"."));
  {
    Value p = props();
    p["shape_ids"] = shape_ids();
    // shape_ids is left out of the required names because a call without it clears the selection,
    // while the slide is still shown.
    out.push_back(op("select", "Select shapes", "Select", 0, true, slide_props(p, none),
                     "Shows a slide and selects shapes on it by shape_id (none: clears the "
                     "selection), so the user sees what you mean."));
  }
  return out;
}

}  // namespace plv_pptx_mac_mcp::tools
