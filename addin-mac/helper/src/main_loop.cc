#include "plv_pptx_mac_helper/main_loop.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <system_error>
#include <thread>
#include <variant>

#include "plv_pptx_mac_helper/answer.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/ops.h"
#include "plv_pptx_mac_helper/overlay/shown.h"

namespace plv_pptx_mac_helper {
namespace {

using plv_json::Value;

bool begins(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// Replaces the file whole: the VBA never reads a half-written copies file.
bool write_replacing(const std::filesystem::path& path, const std::string& text) {
  const auto tmp =
      path.parent_path() / (path.filename().string() + ".tmp-" + std::to_string(::getpid()));
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) std::filesystem::remove(tmp, ec);
  return !ec;
}

}  // namespace

Relay::Relay(guard::Guard& guard, protocol::Helper& helper, LoopConfig config)
    : guard_(guard), helper_(helper), config_(std::move(config)) {}

std::int64_t Relay::now_ms() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool Relay::push_frame(const std::string& frame, std::uint64_t seq) {
  if (!config_.push) return false;
  const auto peer = config_.push->peer();
  if (peer && peer->sequenced) return config_.push->send("#" + std::to_string(seq) + "\n" + frame);
  return config_.push->send(frame);
}

void Relay::expire() {
  if (!pending_) return;
  const std::int64_t limit = static_cast<std::int64_t>(pending_->deadline_s) * config_.second_ms;
  if (now_ms() - pending_->start_ms <= limit) return;
  pending_result_.reset();
  Pending p = std::move(*pending_);
  pending_.reset();
  p.reply->send(ops::timeout_answer(p.deadline_s));
}

void Relay::push_writes_and_send(const std::shared_ptr<server::Reply>& reply,
                                 const std::string& answer) {
  if (config_.push) {
    for (const auto& w : ops::chart_writes(answer)) config_.push->send(w);
  }
  reply->send(answer);
}

bool Relay::hand_over(Pending& p, const std::string& copies, const std::string& frame, Value result,
                      bool fill_ids) {
  if (config_.folder.empty() || !write_replacing(config_.folder / "copies.txt", copies))
    return false;
  p.seq = next_seq_++;
  if (!push_frame(frame, p.seq)) return false;
  p.start_ms = now_ms();
  p.saved.reset();
  pending_result_ = std::move(result);
  fill_ids_ = fill_ids;
  pending_ = std::move(p);
  return true;
}

void Relay::answer_then(const std::string& line, Then then) {
  if (deferral_ && deferral_(line, then)) return;
  then(answer(guard_, helper_, line));
}

void Relay::after_check(Pending p, std::string_view reply_text, const Value& reply) {
  const Value* ok = plv_json::find(reply, "ok");
  if (!(ok && ok->is_boolean() && ok->get<bool>())) {
    p.reply->send("J\t" + std::string(reply_text) + "\n");
    return;
  }
  const std::string line = ops::with_vba(*p.saved, reply);
  answer_then(line, [this, p, reply](std::string text) mutable {
    const bool creating = begins(*p.saved, "op\tCreateChart\t");
    std::optional<ops::Handover> h = ops::slide_write(text, reply, creating);
    const bool one = h.has_value();
    if (!h) h = ops::slide_writes(text, reply);
    if (h) {
      if (!hand_over(p, h->copies, h->frame, std::move(h->result), one))
        p.reply->send(std::string(ops::kChartNotHanded));
      return;
    }
    push_writes_and_send(p.reply, text);
  });
}

void Relay::after_follow_up(Pending p, const std::string& name, const Value& arguments) {
  const std::string line = "op\t" + name + "\t" + plv_json::dump(arguments);
  answer_then(line, [this, p, name, arguments](std::string text) mutable {
    std::optional<ops::Handover> h;
    if (name == "SameScale") h = ops::slide_writes(text, arguments);
    if (name == "CopyCharts") h = ops::copies_write(text, arguments);
    if (h) {
      if (!hand_over(p, h->copies, h->frame, std::move(h->result), name == "CopyCharts")) {
        p.reply->send(std::string(ops::kCopiesNotHanded));
      }
      return;
    }
    push_writes_and_send(p.reply, text);
  });
}

void Relay::complete(Pending p, std::string_view reply_text) {
  const Value reply = plv_json::parse_or(reply_text);
  if (pending_result_) {
    Value result = std::move(*pending_result_);
    pending_result_.reset();
    Value out;
    if (fill_ids_) {
      out = ops::with_shape_ids(result, reply);
    } else {
      const Value* ok = plv_json::find(reply, "ok");
      out = ok && ok->is_boolean() && ok->get<bool>() ? result : reply;
    }
    p.reply->send("J\t" + plv_json::dump(out) + "\n");
    return;
  }
  if (p.saved) {
    after_check(std::move(p), reply_text, reply);
    return;
  }
  auto next = ops::follow_up(reply);
  if (!next && p.name == "GetSelection") {
    // PowerPoint knows only its own selection, which it drops when the
    // overlay takes a chart: the overlay's selection, when there is an
    // overlay, goes with it.
    const Value* ok = plv_json::find(reply, "ok");
    Value overlay = helper_.overlay_selection();
    if (reply.is_object() && ok && ok->is_boolean() && ok->get<bool>() && !overlay.is_null()) {
      Value out = reply;
      out["overlay"] = std::move(overlay);
      p.reply->send("J\t" + plv_json::dump(out) + "\n");
      return;
    }
  }
  if (!next) {
    p.reply->send("J\t" + std::string(reply_text) + "\n");
    return;
  }
  after_follow_up(std::move(p), next->name, next->arguments);
}

void Relay::route(server::Request request) {
  const std::string& line = request.line;
  if (begins(line, "vbadone\t")) {
    std::string_view text = std::string_view(line).substr(8);
    // Only the add-in's own process finishes an operation: any other client
    // of this user could otherwise answer for PowerPoint.
    const auto peer = config_.push ? config_.push->peer() : std::nullopt;
    if (!peer || (peer->known && request.peer_pid != peer->pid)) {
      request.reply->send(
          "E\tbad_request\tvbadone is taken only from the add-in's push connection\n");
      return;
    }
    std::optional<std::uint64_t> seq;
    if (begins(text, "#")) {
      const auto tab = text.find('\t');
      const std::string digits(
          text.substr(1, tab == std::string_view::npos ? std::string_view::npos : tab - 1));
      seq = std::strtoull(digits.c_str(), nullptr, 10);
      text = tab == std::string_view::npos ? std::string_view() : text.substr(tab + 1);
    }
    request.reply->send("ok\n");
    // The add-in reads this answer and the pushes that finishing the operation sends on the
    // same connection: the answer goes first.
    request.reply->wait_written(1000);
    if (!pending_) {
      pending_result_.reset();
      return;
    }
    // A result for an operation that already timed out names an older
    // sequence number and must not complete the one now pending.
    if (seq && *seq != pending_->seq) return;
    Pending p = std::move(*pending_);
    pending_.reset();
    complete(std::move(p), text);
    return;
  }
  if (line == "op\tPing" || begins(line, "op\tPing\t")) {
    ops::PingFacts facts;
    const auto peer = config_.push ? config_.push->peer() : std::nullopt;
    facts.listening = peer.has_value();
    if (peer) {
      facts.peer_known = peer->known;
      facts.peer_pid = peer->pid;
    }
    facts.helper_pid = ::getpid();
    for (int f = 0; f < 5; ++f) {
      if (guard_.is_off(static_cast<guard::Feature>(f))) {
        facts.features_off.emplace_back(guard::name(static_cast<guard::Feature>(f)));
      }
    }
    request.reply->send(ops::ping(facts));
    return;
  }
  auto prepared = ops::prepare(line);
  if (auto* refusal = std::get_if<ops::Refusal>(&prepared)) {
    request.reply->send(refusal->answer);
    return;
  }
  const std::string routed = std::move(std::get<std::string>(prepared));
  const auto op = ops::op_line(routed);
  if (op && ops::relayed(op->name)) {
    const Value args = op->arguments ? plv_json::parse_or(*op->arguments) : Value();
    if (pending_) {
      // Another client's operation holds PowerPoint. Reading a chart the
      // helper holds needs no turn of PowerPoint's: its chart session
      // answers, given the chart's name alone (a slide entry in the
      // request would be loaded as if PowerPoint had sent it).
      if (op->name == "GetChartDocument" && helper_.holds_chart(args)) {
        Value only = Value::object();
        only["chart_ref"] = *plv_json::find(args, "chart_ref");
        request.reply->send(answer(guard_, helper_, "op\tGetChartDocument\t" + plv_json::dump(only)));
        return;
      }
      request.reply->send(std::string(ops::kBusy));
      return;
    }
    const std::uint64_t seq = next_seq_++;
    if (!push_frame(ops::frame(op->name, args), seq)) {
      request.reply->send(std::string(ops::kNotListening));
      return;
    }
    const int deadline = begins(routed, "op\tExcelLink\t") ? 75 : 20;
    pending_ = Pending{request.reply, now_ms(), std::nullopt, deadline, seq, std::string(op->name)};
    return;
  }
  if (op && ops::checked_edit(op->name)) {
    if (pending_) {
      request.reply->send(std::string(ops::kBusy));
      return;
    }
    const std::uint64_t seq = next_seq_++;
    if (push_frame(ops::check_frame(routed), seq)) {
      pending_ = Pending{request.reply, now_ms(), routed, 20, seq, std::string(op->name)};
      return;
    }
    // PowerPoint is gone: the edit would reach no slide, so an agent must
    // not be told it was made.
    if (config_.push) {
      request.reply->send(std::string(ops::kNotListening));
      return;
    }
  }
  std::string text = answer(guard_, helper_, routed);
  if (op) {
    push_writes_and_send(request.reply, text);
    return;
  }
  if (begins(routed, "agentset\t") && begins(text, "D\t")) {
    const bool pushed = config_.push && config_.push->send(text);
    std::string version;
    std::size_t start = 0;
    while (start < text.size()) {
      auto nl = text.find('\n', start);
      if (nl == std::string::npos) nl = text.size();
      std::string_view l = std::string_view(text).substr(start, nl - start);
      if (begins(l, "V\t")) {
        version = std::string(l.substr(2));
        break;
      }
      start = nl + 1;
    }
    request.reply->send(pushed ? "ok\t" + version + "\n"
                               : "E\tno_powerpoint\tthe add-in is not listening\n");
    return;
  }
  request.reply->send(std::move(text));
}

namespace {

// Lays the charts of large "load" and "new" requests out on a thread of its
// own, one at a time, with a measurer of its own (the engine's measurers
// cache and are not shared between threads), and hands each finished chart
// back to the main thread through the request queue. A command on a large
// chart is tried there on a copy, and what the trial laid out and planned
// goes back the same way.
class LoadWorker {
 public:
  // What the worker and the main thread share of one layout.
  struct Slot {
    std::variant<protocol::Helper::LoadWork, protocol::Helper::NewWork,
                 protocol::Helper::CommandWork, overlay::ViewAhead, protocol::Helper::DragWork>
        work;
    std::optional<chart::Chart::Made> made;  // left empty when the layout threw
    std::shared_ptr<chart::Ahead> ahead;     // a command's; none when its trial threw
  };
  struct Job {
    std::shared_ptr<Slot> slot;
    server::Request back;  // queued once the slot is filled
  };

  LoadWorker(server::RequestQueue& queue, plv_pptx_engine::document::Measurements defaults,
             const LoopConfig& config)
      : queue_(queue),
        defaults_(std::move(defaults)),
        make_measurer_(config.load_measurer),
        before_load_(config.before_load),
        thread_([this] { run(); }) {}
  ~LoadWorker() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  LoadWorker(const LoadWorker&) = delete;
  LoadWorker& operator=(const LoadWorker&) = delete;

  void start(Job job) {
    {
      std::lock_guard<std::mutex> lock(mu_);
      job_ = std::move(job);
    }
    cv_.notify_all();
  }

  // What a trial made and its request left over (on a large chart, the
  // records of tens of thousands of shapes) is freed here, off the main
  // thread.
  void discard(std::shared_ptr<chart::Ahead> ahead) {
    if (!ahead) return;
    {
      std::lock_guard<std::mutex> lock(mu_);
      trash_.push_back(std::move(ahead));
    }
    cv_.notify_all();
  }

 private:
  void run() {
    std::unique_ptr<plv_pptx_engine::text::MeasureText> measurer;
    bool made_measurer = false;
    while (true) {
      std::optional<Job> job;
      std::vector<std::shared_ptr<chart::Ahead>> trash;
      {
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait(lock, [&] { return stop_ || job_.has_value() || !trash_.empty(); });
        if (stop_) return;
        trash.swap(trash_);
        job = std::move(job_);
        job_.reset();
      }
      trash.clear();
      if (!job) continue;
      if (!made_measurer) {
        measurer = make_measurer_();
        made_measurer = true;
      }
      if (before_load_) before_load_();
      const chart::Cx cx{defaults_, measurer.get()};
      try {
        if (const auto* l = std::get_if<protocol::Helper::LoadWork>(&job->slot->work)) {
          job->slot->made = chart::Chart::load(l->text, cx, l->left, l->top);
        } else if (auto* w = std::get_if<protocol::Helper::CommandWork>(&job->slot->work)) {
          // The copy is the trial's: the main thread never reads it again.
          job->slot->ahead = protocol::Helper::try_ahead(std::move(*w), cx);
        } else if (auto* d = std::get_if<protocol::Helper::DragWork>(&job->slot->work)) {
          job->slot->ahead = protocol::Helper::try_drag(std::move(*d), cx);
        } else if (auto* v = std::get_if<overlay::ViewAhead>(&job->slot->work)) {
          *v = overlay::build_view_ahead(std::move(v->key), std::move(v->text), v->x, v->y);
        } else {
          // A copy: the main thread lays the document out itself should this fail.
          const auto& n = std::get<protocol::Helper::NewWork>(job->slot->work);
          job->slot->made = chart::Chart::make(n.document, cx, n.width, n.height);
        }
      } catch (...) {
        // Left unmade: the main thread lays the chart out itself, inside the
        // guard, which meets the same fault and switches the feature off.
        job->slot->made.reset();
        job->slot->ahead.reset();
        if (auto* v = std::get_if<overlay::ViewAhead>(&job->slot->work)) v->built.reset();
      }
      // A closed queue means the main loop has ended: nobody waits for it.
      (void)queue_.push(std::move(job->back));
    }
  }

  server::RequestQueue& queue_;
  plv_pptx_engine::document::Measurements defaults_;
  std::function<std::unique_ptr<plv_pptx_engine::text::MeasureText>()> make_measurer_;
  std::function<void()> before_load_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::optional<Job> job_;
  std::vector<std::shared_ptr<chart::Ahead>> trash_;
  bool stop_ = false;
  std::thread thread_;
};

// The main thread's side of the worker: the layout under way and the
// requests held back behind it. A request that names the chart being laid
// out anywhere in its line (or is another load or new) waits, in arrival
// order, until the chart is in; the others are answered at once. Each
// connection sends its next line only after its answer, so no connection's
// answers change order. A command on a large chart goes the same way: its
// trial runs on the worker, and the request is answered on the main thread
// once the trial is back, inside the guard, taking what the trial made.
// Meanwhile the requests that could change that chart without naming it
// wait as well: the overlay's and the data sheet's while it is the shown
// chart, the add-in's "vbadone", agents' operations, slide listings, and
// the settings the layout reads.
class Loads {
 public:
  Loads(guard::Guard& guard, protocol::Helper& helper, Relay& relay, server::RequestQueue& queue,
        const LoopConfig& config)
      : guard_(guard), helper_(helper), relay_(relay), worker_bytes_(config.worker_bytes) {
    if (!config.load_measurer) return;
    worker_.emplace(queue, helper.cx().defaults, config);
    // An agent's edit checked with the add-in first lays its chart out only
    // when the add-in's "vbadone" comes: that line goes the same way.
    relay_.set_deferral([this](const std::string& line, Relay::Then& then) {
      // The worker is busy with a load (which does not hold the add-in's
      // lines): answered here, as without the worker.
      if (busy_) return false;
      auto work = prepare_command(line);
      if (!work) return false;
      hand_over_command(std::move(*work), [this, line, then = std::move(then)] {
        then(answer(guard_, helper_, line));
      });
      return true;
    });
  }
  ~Loads() { relay_.set_deferral(nullptr); }
  Loads(const Loads&) = delete;
  Loads& operator=(const Loads&) = delete;

  void take(server::Request request) {
    if (request.finish) {
      request.finish();
      busy_ = false;
      busy_ids_.clear();
      commanding_ = false;
      polling_ = false;
      viewing_ = false;
      speculating_ = false;
      // The drag may have gone on meanwhile: its release as it stands now.
      speculate();
      while (!busy_ && !held_.empty()) {
        server::Request next = std::move(held_.front());
        held_.pop_front();
        dispatch(std::move(next));
      }
      return;
    }
    dispatch(std::move(request));
  }

 private:
  // Whether the request waits for the chart on the worker.
  bool waits(const server::Request& request, bool is_load, bool is_new) const {
    if (!busy_) return false;
    if (is_load || is_new || names_busy(request.line)) return true;
    // One poll of the data sheet at a time, and none beside a layout on the
    // worker: the edit it takes may be of that chart.
    if (begins(request.line, "gspoll")) return true;
    // Another command that would go to the worker: one at a time.
    if (helper_.command_chart(request.line, worker_bytes_)) return true;
    // The overlay's requests come from the add-in one after another: none
    // overtakes the showing whose view is being built.
    if (viewing_ && guard::feature_of(request.line) == guard::Feature::Overlay) return true;
    // A drag's release waits for what was made ahead of it.
    if (speculating_ && begins(request.line, "ou\t")) return true;
    if (!commanding_) return false;
    const std::string_view word = std::string_view(request.line).substr(0, request.line.find('\t'));
    // A slide listing may forget charts not on the slide, this one among them.
    if (word == "vbadone" || word == "contrast" || word == "en" || word == "osc") return true;
    const guard::Feature feature = guard::feature_of(request.line);
    // An agent's next operation would take the relay, which the command's
    // answer may still need to hand copies to the add-in ("op\tPing" only
    // reads the relay's state).
    const bool ping = request.line == "op\tPing" || begins(request.line, "op\tPing\t");
    if (feature == guard::Feature::Automation && !ping) return true;
    // The data sheet's window stays as the poll found it until its edit is in.
    if (polling_ && feature == guard::Feature::DataSheet) return true;
    if (feature != guard::Feature::Overlay && feature != guard::Feature::DataSheet) return false;
    const auto& shown = helper_.shown();
    if (!shown) return false;
    if (is_busy(shown->current)) return true;
    for (const auto& id : shown->selected_ids()) {
      if (is_busy(id)) return true;
    }
    return false;
  }

  bool is_busy(const std::string& id) const {
    return std::find(busy_ids_.begin(), busy_ids_.end(), id) != busy_ids_.end();
  }
  bool names_busy(const std::string& line) const {
    for (const auto& id : busy_ids_) {
      if (line.find(id) != std::string::npos) return true;
    }
    return false;
  }

  // A command on a large chart, prepared on the main thread inside the
  // guard and handed to the worker; false when it is answered here at once.
  bool command(server::Request& request) {
    std::string_view line = request.line;
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string routed(line);
    if (begins(line, "op\t")) {
      // The operation as the relay routes it; refused, relayed to the
      // add-in or checked with it first, it lays nothing out now.
      auto prepared = ops::prepare(line);
      if (std::holds_alternative<ops::Refusal>(prepared)) return false;
      routed = std::move(std::get<std::string>(prepared));
      const auto op = ops::op_line(routed);
      if (!op || ops::relayed(op->name) || (ops::checked_edit(op->name) && relay_.config().push))
        return false;
    }
    if (routed == "gspoll") return poll(request);
    auto work = prepare_command(routed);
    if (!work) return false;
    hand_over_command(std::move(*work), [this, original = std::move(request)]() mutable {
      relay_.route(std::move(original));
    });
    return true;
  }

  // A data-sheet poll that takes an edit of a large chart: the edit is
  // tried on the worker; false when the request is answered here at once
  // (from what the poll took, if anything).
  bool poll(server::Request& request) {
    const guard::Feature feature = guard::feature_of(request.line);
    if (guard_.is_off(feature)) return false;
    std::optional<protocol::Helper::CommandWork> work;
    if (!guard_.run_step(feature, "gspoll", [&] { work = helper_.sheet_poll_work(worker_bytes_); }))
      return false;
    if (!work) return false;
    polling_ = true;
    hand_over_command(std::move(*work), [this, original = std::move(request)]() mutable {
      relay_.route(std::move(original));
    });
    return true;
  }

  // The copy for a command's trial, made inside the guard; none when the
  // line is no command on a large chart or its feature is off.
  std::optional<protocol::Helper::CommandWork> prepare_command(const std::string& line) {
    const guard::Feature feature = guard::feature_of(line);
    if (guard_.is_off(feature)) return std::nullopt;
    std::optional<protocol::Helper::CommandWork> work;
    const std::string_view word = std::string_view(line).substr(0, line.find('\t'));
    if (!guard_.run_step(feature, word, [&] { work = helper_.command_work(line, worker_bytes_); }))
      return std::nullopt;
    return work;
  }

  // The trial on the worker; once it is back, `answer_it` answers the
  // command as on the main thread alone, taking what the trial made where
  // its inputs equal the trial's (what is left over is dropped with it).
  void hand_over_command(protocol::Helper::CommandWork work, std::function<void()> answer_it) {
    busy_ = true;
    busy_ids_ = work.ids();
    commanding_ = true;
    auto slot = std::make_shared<LoadWorker::Slot>(
        LoadWorker::Slot{std::move(work), std::nullopt, nullptr});
    server::Request back;
    back.finish = [this, slot, answer_it = std::move(answer_it)] {
      // The view of the chart as the trial left it, for the showing that
      // follows the request (in its own settle or a later one).
      if (slot->ahead && slot->ahead->view && slot->ahead->view->built)
        overlay::offer_view(std::move(*slot->ahead->view));
      {
        chart::AheadScope scope(slot->ahead.get());
        answer_it();
      }
      worker_->discard(std::move(slot->ahead));
    };
    worker_->start(LoadWorker::Job{slot, std::move(back)});
  }

  void dispatch(server::Request request) {
    const bool is_load = begins(request.line, "load\t");
    const bool is_new = begins(request.line, "new\t");
    if (waits(request, is_load, is_new)) {
      held_.push_back(std::move(request));
      return;
    }
    if (worker_ && begins(request.line, "ov\t") && view(request)) return;
    if (worker_ && is_pointer(request.line)) {
      pointer(std::move(request));
      return;
    }
    if (!is_load && !is_new && worker_ && command(request)) return;
    // A switched-off feature is answered as such on the main thread, and
    // so is a request whose preparing fails (switching its feature off).
    const guard::Feature feature = guard::feature_of(request.line);
    if ((is_load || is_new) && worker_ && !guard_.is_off(feature)) {
      std::string_view line = request.line;
      while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      std::optional<protocol::Helper::LoadWork> load;
      std::optional<protocol::Helper::NewWork> work;
      const bool prepared = guard_.run_step(feature, is_load ? "load" : "new", [&] {
        if (is_load) {
          load = helper_.load_work(line);
        } else {
          work = helper_.new_work(line);
        }
      });
      if (!prepared) {
        relay_.route(std::move(request));
        return;
      }
      if (load) {
        if (!load->id.empty() && load->text.size() >= worker_bytes_) {
          std::string id = load->id;
          hand_over(std::move(request), std::move(id), std::move(*load));
          return;
        }
      } else if (is_load) {
        // The chart as it is held: its text formats are tried on the worker.
        if (command(request)) return;
      } else if (work) {
        // Prepared whatever its length: the picker's choice and the id are
        // taken now, and the request takes them back from the helper.
        if (plv_json::dump(work->document).size() >= worker_bytes_) {
          std::string id = work->id;
          hand_over(std::move(request), std::move(id), std::move(*work));
          return;
        }
        helper_.give_new(std::move(*work), nullptr);
        relay_.route(std::move(request));
        // Taken by the request unless its feature went off inside the guard.
        helper_.drop_new();
        return;
      }
    }
    relay_.route(std::move(request));
  }

  // The overlay's pointer events: a move, a press, a release, a right
  // press, a cancel. After each but a release, the drag's release is tried
  // as it stands.
  static bool is_pointer(std::string_view line) {
    return begins(line, "om\t") || begins(line, "od\t") || begins(line, "ou\t") ||
           begins(line, "or\t") || begins(line, "ox\t");
  }

  // A pointer event of the overlay, answered here; a release takes what was
  // made ahead of it (the worker tries the release of a drag on a large
  // chart as the drag goes, after each event), and after the others the
  // drag's release as it now stands is tried.
  void pointer(server::Request request) {
    if (begins(request.line, "ou\t") && speculated_) {
      auto ahead = std::move(speculated_->ahead);
      speculated_.reset();
      if (ahead && ahead->view && ahead->view->built) overlay::offer_view(std::move(*ahead->view));
      {
        chart::AheadScope scope(ahead.get());
        relay_.route(std::move(request));
      }
      worker_->discard(std::move(ahead));
      return;
    }
    relay_.route(std::move(request));
    speculate();
  }

  // Starts the trial of the drag's release as it stands, unless the worker
  // is busy (its end looks again) or the same trial is already made.
  void speculate() {
    if (!worker_ || busy_ || guard_.is_off(guard::Feature::Overlay)) return;
    std::optional<protocol::Helper::DragWork> work;
    if (!guard_.run_step(guard::Feature::Overlay, "drag",
                         [&] { work = helper_.drag_work(worker_bytes_); }))
      return;
    if (!work) {
      // No drag any more: what was made for one is of no use.
      if (speculated_) {
        worker_->discard(std::move(speculated_->ahead));
        speculated_.reset();
      }
      return;
    }
    if (speculated_ && speculated_->signature == work->signature) return;
    if (speculated_) {
      worker_->discard(std::move(speculated_->ahead));
      speculated_.reset();
    }
    busy_ = true;
    speculating_ = true;
    // Nothing waits for the copies but the release; a request that would
    // start the worker waits for it to be free.
    busy_ids_.clear();
    std::string signature = work->signature;
    auto slot = std::make_shared<LoadWorker::Slot>(
        LoadWorker::Slot{std::move(*work), std::nullopt, nullptr});
    server::Request back;
    back.finish = [this, slot, signature = std::move(signature)]() mutable {
      speculated_ = Speculated{std::move(signature), std::move(slot->ahead)};
    };
    worker_->start(LoadWorker::Job{slot, std::move(back)});
  }

  // An "ov" that shows a large chart whose view is not built: the view is
  // built on the worker, and the request answered once it is back, taking
  // it; false when the request is answered at once.
  bool view(server::Request& request) {
    if (busy_ || guard_.is_off(guard::Feature::Overlay)) return false;
    auto work = helper_.view_work(request.line, worker_bytes_);
    if (!work) return false;
    auto& [key, text, x, y] = *work;
    busy_ = true;
    busy_ids_ = {key};
    viewing_ = true;
    auto slot = std::make_shared<LoadWorker::Slot>(LoadWorker::Slot{
        overlay::ViewAhead{std::move(key), std::move(text), x, y, nullptr}, std::nullopt, nullptr});
    server::Request back;
    back.finish = [this, slot, original = std::move(request)]() mutable {
      auto& made = std::get<overlay::ViewAhead>(slot->work);
      if (made.built) overlay::offer_view(std::move(made));
      relay_.route(std::move(original));
    };
    worker_->start(LoadWorker::Job{slot, std::move(back)});
    return true;
  }

  void hand_over(
      server::Request request, std::string id,
      std::variant<protocol::Helper::LoadWork, protocol::Helper::NewWork,
                   protocol::Helper::CommandWork, overlay::ViewAhead, protocol::Helper::DragWork>
          work) {
    busy_ = true;
    busy_ids_ = {std::move(id)};
    auto slot = std::make_shared<LoadWorker::Slot>(
        LoadWorker::Slot{std::move(work), std::nullopt, nullptr});
    server::Request back;
    back.finish = [this, slot, original = std::move(request)]() mutable {
      std::shared_ptr<chart::Chart::Made> made;
      if (slot->made) made = std::make_shared<chart::Chart::Made>(std::move(*slot->made));
      if (auto* l = std::get_if<protocol::Helper::LoadWork>(&slot->work)) {
        if (made) helper_.give_loaded(std::move(*l), std::move(made));
        relay_.route(std::move(original));
        return;
      }
      // Without a layout the request lays the prepared document out itself.
      helper_.give_new(std::get<protocol::Helper::NewWork>(std::move(slot->work)), std::move(made));
      relay_.route(std::move(original));
      helper_.drop_new();
    };
    worker_->start(LoadWorker::Job{slot, std::move(back)});
  }

  guard::Guard& guard_;
  protocol::Helper& helper_;
  Relay& relay_;
  std::size_t worker_bytes_;
  // What the worker is busy with: a load, a new or a command's trial, and
  // the charts it holds.
  bool busy_ = false;
  std::vector<std::string> busy_ids_;
  bool commanding_ = false;   // what runs on the worker is a command's trial
  bool polling_ = false;      // that command is a data-sheet poll's edit
  bool viewing_ = false;      // what runs on the worker is a view's building
  bool speculating_ = false;  // what runs on the worker is a drag's release, tried ahead
  // The trial of the drag's release last made, by what it tried.
  struct Speculated {
    std::string signature;
    std::shared_ptr<chart::Ahead> ahead;
  };
  std::optional<Speculated> speculated_;
  std::deque<server::Request> held_;
  std::optional<LoadWorker> worker_;
};

}  // namespace

void main_loop(guard::Guard& guard, protocol::Helper& helper, server::RequestQueue& queue,
               LoopConfig config) {
  Relay relay(guard, helper, config);
  Loads loads(guard, helper, relay, queue, config);
  while (true) {
    relay.expire();
    guard.run_settle("settle", helper);
    bool timed_out = false;
    auto request = queue.pop(relay.pending() ? relay.config().poll_ms : -1, &timed_out);
    if (!request) {
      if (timed_out) continue;
      return;
    }
    loads.take(std::move(*request));
  }
}

}  // namespace plv_pptx_mac_helper
