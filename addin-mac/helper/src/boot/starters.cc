/*
 * Loads the starter templates once and lets a detached thread do it early, so that a later get()
 * need not wait unless the load is still running.
 */
#include "plv_pptx_mac_helper/boot/starters.h"

#include <pthread.h>

#include <cstring>
#include <iostream>

#include "plv_pptx_chartops/chartops.h"

namespace plv_pptx_mac_helper::boot::starters {

const std::vector<plv_json::Value>& Starters::get() {
  std::call_once(once_, [this] {
    auto got = source_();
    // Returning here still completes the call_once, so a reported error is printed once and the
    // load is not tried again.
    if (auto* e = std::get_if<plv_pptx_chartops::Error>(&got)) {
      err_ << "starter templates: " << e->message << " (" << e->code << ")\n";
      err_.flush();
      return;
    }
    list_ = std::move(std::get<std::vector<plv_json::Value>>(got));
  });
  return list_;
}

Starters STARTERS([] { return plv_pptx_chartops::starter_templates(); }, std::cerr);

namespace {

void* first_read(void*) {
  pthread_setname_np(pthread_self(), "starters");
  (void)STARTERS.get();
  return nullptr;
}

}  // namespace

void start_thread(std::ostream& err) {
  pthread_t thread;
  int rc = pthread_create(&thread, nullptr, &first_read, nullptr);
  if (rc != 0) {
    err << "starter templates: no thread: " << std::strerror(rc) << "\n";
    return;
  }
  pthread_detach(thread);
}

}  // namespace plv_pptx_mac_helper::boot::starters
