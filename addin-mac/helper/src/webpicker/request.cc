/*
 * Answers the web picker's requests with lines that start with a letter and mostly carry
 * tab-separated fields. A request asks for an asset, passes on a message from the page, or polls.
 * Fetch messages run on detached threads that leave their replies in a shared outbox, while other
 * messages are answered at once. Successful message and poll answers end by draining the outbox
 * and saying how many replies are still to come, which tells the page whether to poll again.
 */
#include <pthread.h>

#include <atomic>
#include <iostream>
#include <mutex>
#include <thread>

#include "plv_base/utf8.h"
#include "plv_json/json.h"
#include "plv_pptx_mac_helper/auth.h"
#include "plv_pptx_mac_helper/boot/settings.h"
#include "plv_pptx_mac_helper/boot/starters.h"
#include "plv_pptx_mac_helper/picker.h"
#include "plv_pptx_mac_helper/webpicker.h"
#include "plv_pptx_ui/webpicker.h"

namespace plv_pptx_mac_helper::webpicker {
namespace {

namespace wp = plv_pptx_ui::webpicker;
namespace tp = plv_pptx_ui::templates;
using plv_json::Value;

// Guards OUTBOX, and also the moment a finished reply leaves IN_FLIGHT.
std::mutex OUTBOX_LOCK;
std::vector<std::string> OUTBOX;
// Fetches that hold a slot. fetch takes the slot before starting the thread; finish gives it back,
// or fetch itself does when no thread runs.
std::atomic<std::size_t> IN_FLIGHT{0};

// A finished request's reply goes into the outbox and leaves the count in
// flight in one step under the outbox's lock, so a poll never sees it in
// neither: it would answer "N 0" and the page would stop polling with the
// reply left behind.
void finish(std::string text) {
  std::lock_guard<std::mutex> l(OUTBOX_LOCK);
  OUTBOX.push_back(std::move(text));
  IN_FLIGHT.fetch_sub(1);
}

std::string busy_reply(std::uint64_t id) { return wp::reply(id, {"{}", 503}); }

picker::Defaults defaults_of(const wp::Choice& c) {
  if (auto* id = std::get_if<std::string>(&c)) return picker::Set{*id};
  if (std::holds_alternative<tp::PlainSet>(c)) return picker::Plain{};
  return picker::Default{};
}

// Returns an empty string once the thread is started, as the reply comes later through the outbox.
// A refusal, 401 without a session or 503 when busy, is returned at once as a "P" line.
std::string fetch(const wp::Fetch& f) {
  auto session = auth::session();
  if (!session) return "P\t" + wp::reply(f.id, {"{}", 401}) + "\n";
  // fetch_add returns the count before this request, so a request that finds kMaxInFlight already
  // running is refused and gives its slot back.
  if (IN_FLIGHT.fetch_add(1) >= kMaxInFlight) {
    IN_FLIGHT.fetch_sub(1);
    return "P\t" + busy_reply(f.id) + "\n";
  }
  auto settings = boot::settings();
  try {
    // The thread is detached and outlives this call, so it owns copies of the message, token and
    // settings. A sign-out in the meantime does not change the token it uses.
    std::thread([f, token = session->token, settings = std::move(settings)] {
      pthread_setname_np(pthread_self(), "picker-fetch");
      auth::MacHost host;
      const auto response =
          wp::answer(host, token, settings ? &*settings : nullptr, f.method, f.path);
      std::string text = wp::reply(f.id, response);
      // Escaping can make a body within the relay's bound several times
      // larger; such a reply could never reach the page.
      if (text.size() + 3 > kMaxRepliesBytes)
        text = wp::reply(f.id, {R"({"message":"the answer was too large"})", 502});
      finish(std::move(text));
    }).detach();
  } catch (const std::system_error&) {
    // The thread never started, so finish won't run and the slot has to be returned here.
    IN_FLIGHT.fetch_sub(1);
    return "P\t" + busy_reply(f.id) + "\n";
  }
  return {};
}

// Gives the lines that answer one message, or an empty string when there is nothing to say;
// request then adds the queue's lines.
plv_base::Result<std::string, std::string> message(const wp::Message& m) {
  if (std::holds_alternative<wp::Hello>(m)) {
    boot::refresh(true);
    return "P\t" + wp::init(auth::base_url(), picker::remembered()) + "\n";
  }
  if (auto* f = std::get_if<wp::Fetch>(&m)) return fetch(*f);
  if (auto* r = std::get_if<wp::Remember>(&m)) {
    picker::remember(r->set);
    return std::string();
  }
  if (auto* i = std::get_if<wp::Insert>(&m)) {
    const auto boot = boot::settings();
    std::cerr << "insert from: " << i->type << ", " << wp::label(i->set, boot ? &*boot : nullptr)
              << "\n";
    picker::choose(defaults_of(i->set));
    return "I\t" + i->type + "\n";
  }
  if (auto* t = std::get_if<wp::FromTemplate>(&m)) {
    const auto boot = boot::settings();
    // Without settings or a "templates" member this is null, and the list is built with only the
    // starters to draw on.
    const Value* fetched = boot ? plv_json::find(*boot, "templates") : nullptr;
    const auto list = tp::list(fetched, boot::starters::STARTERS.get());
    const tp::Template* entry = wp::find_template(list, t->id);
    if (!entry) return plv_base::fail("wp: no template " + t->id);
    std::cerr << "insert from: template " << t->id << ", "
              << wp::label(t->set, boot ? &*boot : nullptr) << "\n";
    auto made = boot::template_chart(*entry, t->set);
    if (!made) return plv_base::fail("wp: template " + t->id + " could not be made into a chart");
    picker::choose(picker::Document{std::move(*made)});
    // The type is left empty because the chart was already handed to the picker as a finished
    // document; a plain insert names its type here.
    return std::string("I\t\n");
  }
  if (auto* o = std::get_if<wp::Open>(&m)) {
    // A URL that may not be opened is dropped without an error, so the page's message still
    // succeeds.
    if (wp::may_open(auth::base_url(), o->url)) return "O\t" + o->url + "\n";
    return std::string();
  }
  if (std::holds_alternative<wp::Close>(m)) return std::string("C\n");
  if (std::holds_alternative<wp::Shown>(m)) return std::string("S\n");
  return std::string("D\n");
}

// The replies that finished, as many as one answer holds, then how many
// are still to come (running or left queued), so the page polls on.
std::string queue_lines() {
  std::string out;
  std::size_t left = 0;
  std::size_t running = 0;
  {
    std::lock_guard<std::mutex> l(OUTBOX_LOCK);
    std::size_t taken = 0;
    // The 3 is the "P", the tab and the newline around each reply. fetch swaps a reply too large
    // by the same sum for a short one, so an oversized body can't block the queue. Replies leave
    // in the order they finished.
    while (taken < OUTBOX.size() && out.size() + OUTBOX[taken].size() + 3 <= kMaxRepliesBytes) {
      out += "P\t" + OUTBOX[taken] + "\n";
      ++taken;
    }
    OUTBOX.erase(OUTBOX.begin(), OUTBOX.begin() + static_cast<std::ptrdiff_t>(taken));
    left = OUTBOX.size();
    // Read under the lock that finish holds, so a reply is counted either as running or as queued,
    // not both. Two running and one left give "N 3".
    running = IN_FLIGHT.load();
  }
  return out + "N\t" + std::to_string(running + left) + "\n";
}

}  // namespace

std::size_t in_flight() { return IN_FLIGHT.load(); }

plv_base::Result<std::string, std::string> request(const std::vector<std::string>& fields) {
  const std::string sub = fields.empty() ? std::string() : fields[0];
  if (sub == "asset") {
    auto found = wp::asset(fields.size() > 1 ? fields[1] : std::string());
    if (!found) return plv_base::fail(std::string("wp asset: no such file"));
    const std::string body = plv_base::utf8::lossy(found->bytes);
    // Trailing white space is trimmed so that the body ends in exactly one newline.
    return "W\t" + std::string(found->content_type) + "\n" +
           std::string(plv_base::utf8::trim_white_space_end(body)) + "\n";
  }
  if (sub == "msg") {
    std::string json;
    // The request was split at tabs, so a message containing tabs arrives in pieces; joining
    // fields 1 onwards with tabs restores it.
    for (std::size_t i = 1; i < fields.size(); ++i) json += (i > 1 ? "\t" : "") + fields[i];
    auto parsed = wp::parse(json);
    if (!parsed) return plv_base::fail(std::string("wp msg: not a message the page may send"));
    auto lines = message(*parsed);
    // Returns before queue_lines, so replies already finished stay in the outbox for the next
    // request.
    if (!lines.ok()) return lines;
    return lines.value() + queue_lines();
  }
  if (sub == "poll") return queue_lines();
  return plv_base::fail("wp " + sub + "?");
}

}  // namespace plv_pptx_mac_helper::webpicker
