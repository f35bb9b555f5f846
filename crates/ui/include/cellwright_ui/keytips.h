#pragma once
// Key tips of the ribbon. The ribbon work builds the badges and sequences; the shell applies
// each frame's actions.

#include <string>
#include <vector>

namespace cellwright_ui::tk {
class Context;
}

namespace cellwright_ui::keytips {

struct Action {
  enum class Kind { SelectTab, RunCommand, OpenDialog, RunSessionCommand, OpenControl };
  Kind kind = Kind::RunCommand;
  std::string text;
};

struct KeyTips {
  bool shown = false;
  std::string typed;
  // Actions queued for the next frame (by the ribbon or by tests).
  std::vector<Action> queued;

  std::vector<Action> process(tk::Context& ctx, bool enabled);
};

}  // namespace cellwright_ui::keytips
