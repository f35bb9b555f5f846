/*
 * Keeps printing work off the window's thread. Printer discovery and job submission run on worker
 * threads that put one result into a shared slot, and the window polls a receiver on that slot
 * without waiting for the work. Discovery threads are detached, while submission threads are kept
 * in a process-wide list and joined by a later submission or by finish_pending_jobs. A thread that
 * cannot be started closes its slot, so the poller still gets an end.
 */
#include "plotvane_data/print.h"

#include <pthread.h>

#include <memory>
#include <mutex>
#include <thread>

#include "cellwright_engine/log.h"

namespace plotvane_data::print {
namespace {

constexpr std::string_view kTarget = "plotvane_data::print";

// One value, sent once by a worker and taken without waiting by the window.
template <class T>
struct OneShot {
  // Guards both fields below; worker and window hold the slot through shared pointers, so it lives
  // until the last of them lets go.
  std::mutex mutex;
  std::optional<T> value;
  bool closed = false;
};

class SubmitReceiver final : public cellwright_ui::PrintReceiver {
 public:
  explicit SubmitReceiver(std::shared_ptr<OneShot<cellwright_ui::PrintResult>> s)
      : slot_(std::move(s)) {}
  std::optional<cellwright_ui::PrintResult> try_take() override {
    std::lock_guard lock(slot_->mutex);
    // The value is looked at before the flag because the worker sets both under one lock. The
    // exchange empties the slot, so polling again after a result gives the -1 answer below; a
    // caller should stop at the first result.
    if (slot_->value) return std::exchange(slot_->value, std::nullopt);
    if (slot_->closed)
      return cellwright_ui::PrintResult(
          std::pair<int, std::string>(-1, "the printing worker stopped"));
    return std::nullopt;
  }

 private:
  std::shared_ptr<OneShot<cellwright_ui::PrintResult>> slot_;
};

class DiscoveryReceiver final : public cellwright_ui::PrinterListReceiver {
 public:
  explicit DiscoveryReceiver(std::shared_ptr<OneShot<std::vector<cellwright_ui::Printer>>> s)
      : slot_(std::move(s)) {}
  std::optional<std::vector<cellwright_ui::Printer>> try_take(bool& closed) override {
    std::lock_guard lock(slot_->mutex);
    if (slot_->value) return std::exchange(slot_->value, std::nullopt);
    // Written only when no list is handed over: the call that returns the list leaves the caller's
    // flag alone, and the next one reports the end.
    closed = slot_->closed;
    return std::nullopt;
  }

 private:
  std::shared_ptr<OneShot<std::vector<cellwright_ui::Printer>>> slot_;
};

std::mutex& jobs_mutex() {
  static std::mutex m;
  return m;
}
struct Running {
  std::thread thread;
  // Set at the end of the worker's body, so joining a thread whose flag is true does not wait for
  // the print job.
  std::shared_ptr<std::atomic<bool>> done;
};
std::vector<Running>& jobs() {
  static std::vector<Running> j;
  return j;
}

}  // namespace

cellwright_print::Job job_for(const cellwright_ui::PrintJob& s) {
  cellwright_print::Job j;
  j.title = "Cellwright document";
  if (!s.printer.empty()) j.printer = s.printer;
  // Zero copies become 1 and 5000 become 999.
  j.copies = std::clamp<std::uint32_t>(s.copies, 1, 999);
  j.fit_to_page = true;
  j.grayscale = s.grayscale;
  using Sides = cellwright_print::Sides;
  j.sides = s.duplex == "off"         ? Sides::OneSided
            : s.duplex == "longEdge"  ? Sides::LongEdge
            : s.duplex == "shortEdge" ? Sides::ShortEdge
                                      : Sides::PrinterDefault;
  return j;
}

std::unique_ptr<cellwright_ui::PrinterListReceiver> discover() {
  auto slot = std::make_shared<OneShot<std::vector<cellwright_ui::Printer>>>();
  auto receiver = std::make_unique<DiscoveryReceiver>(slot);
  try {
    // Never waited for: a discovery lives for one pass of lpstat, and its channel outlives it.
    std::thread([slot] {
      pthread_setname_np(pthread_self(), "print-discovery");
      std::vector<cellwright_ui::Printer> list;
      for (auto& p : cellwright_print::printers())
        list.push_back({std::move(p.name), p.is_default});
      // Taken only once the list is complete, so a slow lpstat never holds up try_take.
      std::lock_guard lock(slot->mutex);
      slot->value = std::move(list);
      slot->closed = true;
    }).detach();
  } catch (const std::system_error&) {
    std::lock_guard lock(slot->mutex);
    slot->closed = true;
  }
  return receiver;
}

void fill(cellwright_ui::Services& services) {
  services.discover_printers = discover;
  services.submit_print_job =
      [](std::vector<std::uint8_t> pdf,
         cellwright_ui::PrintJob settings) -> std::unique_ptr<cellwright_ui::PrintReceiver> {
    auto slot = std::make_shared<OneShot<cellwright_ui::PrintResult>>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    auto receiver = std::make_unique<SubmitReceiver>(slot);
    try {
      std::thread t([slot, done, pdf = std::move(pdf), job = job_for(settings)] {
        pthread_setname_np(pthread_self(), "print-submit");
        auto r = cellwright_print::submit(pdf, job);
        std::lock_guard lock(slot->mutex);
        // A failed submission carries code 1, which tells it apart from the -1 of a worker that
        // never ran.
        if (auto* ok = std::get_if<cellwright_print::Submitted>(&r))
          slot->value = cellwright_ui::PrintResult(ok->message);
        else
          slot->value =
              cellwright_ui::PrintResult(std::pair<int, std::string>(1, std::get<std::string>(r)));
        slot->closed = true;
        done->store(true);
      });
      std::lock_guard lock(jobs_mutex());
      // Finished workers are cleared out before the new one is added. The join is required, since
      // destroying a joinable std::thread ends the program.
      std::erase_if(jobs(), [](Running& r) {
        if (!r.done->load()) return false;
        r.thread.join();
        return true;
      });
      jobs().push_back({std::move(t), done});
    } catch (const std::system_error&) {
      std::lock_guard lock(slot->mutex);
      slot->closed = true;
    }
    return receiver;
  };
}

void finish_pending_jobs() {
  std::vector<Running> all;
  {
    // The list is swapped out under the lock and joined outside it, so a long job does not keep
    // the mutex held.
    std::lock_guard lock(jobs_mutex());
    all.swap(jobs());
  }
  for (auto& r : all) {
    if (r.thread.joinable()) r.thread.join();
  }
  (void)kTarget;
}

}  // namespace plotvane_data::print
