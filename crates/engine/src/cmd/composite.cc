/*
 * Copies the active document's state on construction and writes it back later, finding the
 * document again by uid and leaving documents alone if it is gone.
 */
#include "cmd/composite.h"

namespace cellwright_engine::cmd {

Composite::Composite(Session& session) : session_(session) {
  if (DocState* d = session.active_doc()) {
    uid_ = d->uid;
    workbook_ = d->workbook;
    selection_ = d->selection;
    undo_ = d->undo;
    redo_ = d->redo;
    revision_ = d->revision;
  }
  clipboard_ = session.clipboard;
}

DocState* Composite::doc() {
  for (auto& d : session_.documents) {
    if (d.uid == uid_) return &d;
  }
  return nullptr;
}

void Composite::finish() {
  DocState* d = doc();
  if (d == nullptr) return;
  // The saved histories are moved out, so a composite is ended once, by finish or restore.
  d->undo = std::move(undo_);
  d->redo = std::move(redo_);
  d->revision = revision_;
}

void Composite::restore() {
  session_.clipboard = clipboard_;
  DocState* d = doc();
  if (d == nullptr) return;
  // Compared before the assignment below, which would make both equal.
  const bool changed = d->workbook != workbook_;
  d->workbook = workbook_;
  d->selection = selection_;
  if (changed) d->calc.rebuild(*d->workbook);
  finish();
}

}  // namespace cellwright_engine::cmd
