/*
 * Keeps the signed-in account's settings in memory and on disk, and derives the insert tip, chart
 * defaults and template charts from them. refresh() starts a detached fetch that ends in store(),
 * or in auth::token_revoked() when the service refuses the token. Readers go through settings(),
 * which hands out the copy at hand and leaves a newer one to a later call. Everything hangs on
 * auth::session(), so the sign-in phase must be set before a refresh can do anything.
 */
#include "plv_pptx_mac_helper/boot/settings.h"

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <thread>

#include "plv_json/json.h"
#include "plv_pptx_chartops/chartops.h"
#include "plv_pptx_engine/document/document.h"
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/connect_ai.h"
#include "plv_pptx_ui/picker.h"

namespace plv_pptx_mac_helper::boot {
namespace {

namespace bs = plv_pptx_ui::boot_settings;
using plv_json::Value;

std::mutex MEMORY_LOCK;
// One slot, keyed by email: a copy for another account replaces it.
std::optional<std::pair<std::string, bs::Cached>> MEMORY;
std::atomic<bool> FETCHING{false};

std::mutex CLOCK_LOCK;
std::function<std::uint64_t()> CLOCK;

std::uint64_t now() {
  {
    std::lock_guard<std::mutex> l(CLOCK_LOCK);
    // The replacement clock runs with CLOCK_LOCK held, so it must not call set_clock().
    if (CLOCK) return CLOCK();
  }
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  return s < 0 ? 0 : static_cast<std::uint64_t>(s);
}

// Clears the flag however the fetch thread ends.
struct ClearFetching {
  ~ClearFetching() { FETCHING.store(false); }
};

// Takes its strings by value because the thread is detached and outlives the caller. A failed
// fetch leaves the cached copy alone; only Unauthorized ends the session.
void fetch_thread(std::string token, std::string email) {
  pthread_setname_np(pthread_self(), "boot-settings");
  ClearFetching clear;
  auth::MacHost host;
  auto got = bs::fetch(host, token);
  if (auto* settings = std::get_if<Value>(&got)) {
    store(email, std::move(*settings), now());
  } else if (std::holds_alternative<bs::Unauthorized>(got)) {
    auth::token_revoked(token);
  } else {
    std::cerr << "boot settings: kept the cached copy (" << std::get<std::string>(got) << ")\n";
  }
}

}  // namespace

void set_clock(std::function<std::uint64_t()> clock) {
  std::lock_guard<std::mutex> l(CLOCK_LOCK);
  CLOCK = std::move(clock);
}

bool fetching() { return FETCHING.load(); }

void refresh(bool force) {
  auto session = auth::session();
  if (!session) return;
  if (!force) {
    if (auto copy = cached(session->email)) {
      const std::uint64_t t = now();
      // A copy up to 3599 seconds old is fresh: fetched at 1000, it serves until 4599 and is
      // fetched again at 4600. The first test keeps the unsigned subtraction from wrapping when
      // the clock has gone back, and such a copy is fetched anew.
      if (t >= copy->fetched_at && t - copy->fetched_at <= 3599) return;
    }
  }
  // Tests and sets in one step, so only one fetch runs at a time. A forced call is dropped too
  // while one is under way.
  if (FETCHING.exchange(true)) return;
  try {
    std::thread(fetch_thread, session->token, session->email).detach();
  } catch (const std::system_error& e) {
    // No thread ran, so no ClearFetching will reset the flag; left set, it would block every later
    // refresh.
    FETCHING.store(false);
    std::cerr << "boot settings: no worker thread: " << e.what() << "\n";
  }
}

void store(const std::string& email, Value settings, std::uint64_t fetched_at) {
  auto session = auth::session();
  // The user may have signed out or changed accounts during the fetch, and settings for the old
  // account must not come back after forget().
  if (!session || session->email != email) return;
  bs::Cached copy{std::move(settings), fetched_at};
  if (auto dir = connect_ai::state_dir()) {
    // Saved before the move into MEMORY below empties the copy. A failed save costs only the disk
    // copy.
    if (auto failed = bs::save(*dir, email, copy); !failed.ok())
      std::cerr << "boot settings: not cached on disk (" << failed.error() << ")\n";
  }
  std::lock_guard<std::mutex> l(MEMORY_LOCK);
  MEMORY = std::make_pair(email, std::move(copy));
}

// Looks in memory, then on disk, and keeps what the disk gave. A miss is not remembered, so the
// next call reads the disk again.
std::optional<bs::Cached> cached(const std::string& email) {
  std::lock_guard<std::mutex> l(MEMORY_LOCK);
  if (MEMORY && MEMORY->first == email) return MEMORY->second;
  auto dir = connect_ai::state_dir();
  if (!dir) return std::nullopt;
  auto loaded = bs::load(*dir, email);
  if (!loaded) return std::nullopt;
  MEMORY = std::make_pair(email, *loaded);
  return loaded;
}

void forget(const std::string& email) {
  {
    std::lock_guard<std::mutex> l(MEMORY_LOCK);
    if (MEMORY && MEMORY->first == email) MEMORY.reset();
  }
  if (auto dir = connect_ai::state_dir()) bs::remove(*dir, email);
}

std::optional<Value> settings() {
  auto session = auth::session();
  if (!session) return std::nullopt;
  // Taken before the refresh, so the caller gets the old copy even if it is stale, and nothing at
  // all until a first fetch has been stored.
  auto copy = cached(session->email);
  refresh(false);
  if (!copy) return std::nullopt;
  return std::move(copy->settings);
}

std::string insert_tip(const Value* settings, const std::optional<std::string>& remembered) {
  if (remembered && *remembered == "none")
    return "Insert a Plotvane chart on this slide as a plain chart.";
  const Value* sets = settings ? plv_json::find(*settings, "chartDefaultSets") : nullptr;
  if (sets && sets->is_array() && !sets->empty()) {
    // The first set stands in when nothing is remembered or the remembered id is gone: with sets a
    // and b, "b" picks b, while "c" picks a.
    const Value* picked = &(*sets)[0];
    if (remembered) {
      for (const Value& set : *sets) {
        const Value* id = plv_json::find(set, "id");
        if (id && id->is_string() && id->get_ref<const std::string&>() == *remembered) {
          picked = &set;
          break;
        }
      }
    }
    const Value* name = plv_json::find(*picked, "name");
    if (name && name->is_string()) {
      std::string n = name->get<std::string>();
      for (char& c : n) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
      }
      return "Insert a Plotvane chart on this slide with your chart defaults \"" + n + "\".";
    }
  }
  return "Insert a Plotvane chart on this slide.";
}

// An empty result tells the caller that no defaults were applied, whether by choice, for lack of
// settings or after an error.
std::optional<Value> chart_defaults(const Value& base, const picker::Defaults& defaults) {
  if (std::holds_alternative<picker::Document>(defaults)) return std::nullopt;
  auto boot = settings();
  if (!boot) return std::nullopt;
  std::optional<Value> style;
  if (std::holds_alternative<picker::Default>(defaults)) style = bs::first_set_style(*boot);
  if (auto* set = std::get_if<picker::Set>(&defaults))
    style = plv_pptx_ui::picker::set_style(*boot, set->id);
  std::vector<std::string> palette = bs::org_palette(*boot);
  // A palette alone is enough to go on: a chosen set that yields no style still gets the
  // organisation's colours.
  if (!style && palette.empty()) return std::nullopt;
  const auto t0 = std::chrono::steady_clock::now();
  auto made = plv_pptx_chartops::new_chart(base, style, std::move(palette));
  if (auto* e = std::get_if<plv_pptx_chartops::Error>(&made)) {
    std::cerr << "new: chart defaults not applied: " << e->message << " (" << e->code << ")\n";
    return std::nullopt;
  }
  char ms[32];
  std::snprintf(
      ms, sizeof ms, "%.1f",
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  std::cerr << "new: chart defaults applied in " << ms << " ms\n";
  return std::get<Value>(std::move(made));
}

std::optional<Value> template_chart(const plv_pptx_ui::templates::Template& templ,
                                    const plv_pptx_ui::templates::SetChoice& choice) {
  // Missing settings become a null value rather than a refusal, so a template can be made before
  // any settings have arrived.
  const Value boot = settings().value_or(Value());
  const auto brand = plv_pptx_ui::templates::brand(boot, templ, choice);
  auto made = plv_pptx_chartops::instantiate_template(templ.data, brand.colours, brand.font,
                                                      brand.style, brand.series_only);
  if (auto* e = std::get_if<plv_pptx_chartops::Error>(&made)) {
    std::cerr << "template: " << e->message << " (" << e->code << ")\n";
    return std::nullopt;
  }
  return plv_pptx_engine::document::at_default_size(std::get<Value>(made));
}

}  // namespace plv_pptx_mac_helper::boot
