#pragma once
// The application's print hooks: printer discovery on a "print-discovery" thread and job
// submission on a "print-submit" thread, each answering once through its own channel, and
// the wait for running submissions when the application quits.

#include <cstdint>
#include <vector>

#include "cellwright_print/print.h"
#include "cellwright_ui/app.h"

namespace plotvane_data::print {

// The discovery hook: lpstat runs on a "print-discovery" thread; the list arrives once.
std::unique_ptr<cellwright_ui::PrinterListReceiver> discover();
// Fills the host services' two print slots.
void fill(cellwright_ui::Services& services);

// The job a submission thread hands to the spooler for the window's settings.
cellwright_print::Job job_for(const cellwright_ui::PrintJob& settings);

// Returns when every submission thread started so far has ended.
void finish_pending_jobs();

}  // namespace plotvane_data::print
