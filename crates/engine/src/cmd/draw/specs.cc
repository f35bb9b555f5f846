// The ink drawing rows of the command table, in table order. A row whose handler is
// null is listed, checked and described like the others but refuses to run.
#include "cmd/draw/draw.h"
#include "cmd/table.h"

namespace cellwright_engine::cmd::draw {

std::vector<CommandSpec> specs() {
  return {
      row(kNone, "draw.pen", "Pen", {"Draw", "Tools"}, R"~({on?: bool, color?: hex, width?: 2})~",
          has_doc, pen, kJournal),
      row(kNone, "draw.eraser", "Eraser", {"Draw", "Tools"}, R"~({on?: bool})~", has_doc, eraser,
          kJournal),
      row(kNone, "draw.lasso", "Lasso Select", {"Draw", "Tools"},
          R"~({} (selects ink by dragging; same as Select Objects))~", has_doc, lasso, kJournal),
      row(kNone, "draw.stroke", "Ink Stroke", {},
          R"~({points: [[x,y],…] in sheet points, color?: hex, width?: 2})~", has_doc, stroke,
          kJournal | kHistory),
      row(kNone, "draw.inkToShape", "Ink to Shape", {"Draw", "Convert"},
          R"~({id?} converts an ink stroke (default: the last) into a rectangle, ellipse, triangle or line)~",
          has_doc, ink_to_shape, kJournal | kHistory),
  };
}

}  // namespace cellwright_engine::cmd::draw
