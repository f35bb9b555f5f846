#pragma once
// Commands built from other commands run through the session: the nested steps leave no undo
// entries of their own, and a failing step puts document, selection, clipboard and histories
// back, so the whole stays one undo step or none.

#include <optional>
#include <vector>

#include "cmd/frame.h"

namespace cellwright_engine::cmd {

class Composite {
 public:
  explicit Composite(Session& session);
  // The nested steps' undo entries are dropped: the command's own row records one step.
  void finish();
  // Document, selection, clipboard and histories as they were when the composite began.
  void restore();

 private:
  Session& session_;
  std::uint64_t uid_ = 0;
  Snapshot workbook_;
  Selection selection_;
  std::optional<Clipboard> clipboard_;
  std::vector<HistoryEntry> undo_;
  std::vector<HistoryEntry> redo_;
  std::uint64_t revision_ = 0;
  DocState* doc();
};

}  // namespace cellwright_engine::cmd
