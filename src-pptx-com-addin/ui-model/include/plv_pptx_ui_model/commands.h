// Commands: ordered edits of the chart document at dotted paths, or
// composites of commands, with the writes the settings policy checks first.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plv_json/json.h"
#include "plv_pptx_ui_model/settings.h"

namespace plv_pptx_ui_model::commands {

struct Edit {
  enum class Kind { Set, Delete, Append, RemoveById, Replace };
  Kind kind = Kind::Set;
  std::string path;
  plv_json::Value value;  // Set, Append, Replace
  std::string id;         // RemoveById

  static Edit set(std::string path, plv_json::Value value);
  static Edit remove(std::string path);  // the Delete kind
  static Edit append(std::string path, plv_json::Value value);
  static Edit remove_by_id(std::string path, std::string id);
  static Edit replace(plv_json::Value value);
};

bool operator==(const Edit& a, const Edit& b);

class Host {
 public:
  virtual ~Host() = default;
  virtual void apply_frame(const plv_json::Value& frame) { (void)frame; }
};

struct Command;

struct Edits {
  std::vector<Edit> edits;
  std::vector<Edit> undo;  // filled by the last execution, last edit's undo first
};
struct Composite {
  std::vector<Command> commands;
};
struct Frame {
  plv_json::Value first;
  plv_json::Value second;
};
using Body = std::variant<Edits, Composite, Frame>;

struct Command {
  // What made the command, one byte as the command manager and the undo
  // record carry it; nothing here reads it back.
  enum class Kind : std::uint8_t {
    None = 0,
    ChangeProperty = 2,
    ChangeStackOrder = 3,
    Composite = 4,
    CreateObjectProperty = 5,
    WaterfallMetadata = 6,
    SetValue = 8,
    AxisLabelStyle = 10,
    DataLabelStyle = 11,
    GridlineStyle = 12,
    TotalLabelStyle = 15,
    SetProperty = 18,
  };

  std::vector<settings::Write> writes;
  Body body;
  Kind kind = Kind::None;
  // Two flags carried unchanged with the kind: the first is never set by the
  // toolbar's commands, the second by stack-order and waterfall metadata
  // changes.
  bool first_flag = false;
  bool second_flag = false;

  static Command set_property(std::string_view path, plv_json::Value value);
  static Command change_property(std::string_view path, plv_json::Value value);
  static Command create_object_property(std::string_view path, plv_json::Value value);
  static Command change_stack_order(std::string_view path, plv_json::Value value);
  // Removes or hides the scene elements with these keys; nothing when no key
  // names one.
  static std::optional<Command> remove(const plv_json::Value& doc,
                                       const std::vector<std::string>& keys);
  static Command composite(std::vector<Command> commands);

  void execute(plv_json::Value& doc, Host& host);
};

std::optional<Edit> delete_edit(const plv_json::Value& doc, std::string_view key);

// Applies one edit and gives the edit that undoes it.
Edit apply(plv_json::Value& doc, const Edit& edit);

class CommandManager {
 public:
  // Runs the command when the policy allows every write; otherwise leaves the
  // document alone and gives the violations.
  std::optional<std::vector<settings::Violation>> execute(Command command, plv_json::Value& doc,
                                                          Host& host);
  const std::vector<Command>& undo_stack() const { return undo_; }
  const std::vector<Command>& redo_stack() const { return redo_; }

 private:
  std::vector<Command> undo_;
  std::vector<Command> redo_;
};

}  // namespace plv_pptx_ui_model::commands
