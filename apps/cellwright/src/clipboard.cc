/*
 * Owns the X11 CLIPBOARD selection for this process and fetches it from other programs. The first
 * call opens one connection with an unmapped window and starts a detached thread, which alone
 * takes events from it. A write stores both texts and claims the selection; the thread then hands
 * them to whoever asks. A read sends a request and sleeps on a condition variable while the thread
 * feeds the answer through a Transfer. One mutex guards what callers and the thread share.
 */
#include "plotvane_data/clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace plotvane_data::clipboard {
namespace {

// The connection, its hidden window and the thread that answers other programs' requests
// for the selection we own.
class Owner {
 public:
  // One Owner serves every caller. It is kept only once open() has succeeded, so after a failure
  // the next call tries again.
  static Owner* get(std::string& error) {
    static std::mutex m;
    static std::unique_ptr<Owner> owner;
    std::lock_guard lock(m);
    if (!owner) {
      auto o = std::unique_ptr<Owner>(new Owner());
      if (!o->open(error)) return nullptr;
      owner = std::move(o);
    }
    return owner.get();
  }

  plv_base::Result<void, std::string> write(const std::string& html, const std::string& text) {
    {
      // Stored before the claim, so a request that follows at once finds the new texts, and
      // unlocked before the X calls, which may wait on the server.
      std::lock_guard lock(mutex_);
      html_ = html;
      text_ = text;
    }
    XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
    XFlush(display_);
    // XSetSelectionOwner reports no failure; asking the server who owns the selection is what
    // confirms the claim.
    if (XGetSelectionOwner(display_, clipboard_) != window_)
      return std::string("the clipboard could not be taken");
    return {};
  }

  std::optional<std::string> read(Flavour f) {
    // Our own texts come straight from memory. Empty HTML counts as absent, while empty text is
    // still returned as text.
    if (XGetSelectionOwner(display_, clipboard_) == window_) {
      std::lock_guard lock(mutex_);
      return f == Flavour::Html ? (html_.empty() ? std::nullopt : std::optional<std::string>(html_))
                                : std::optional<std::string>(text_);
    }
    std::unique_lock lock(mutex_);
    if (reading_) return std::nullopt;  // another read is in flight
    reading_ = true;
    answer_.reset();
    answered_ = false;
    wanted_ = f;
    const Atom target = f == Flavour::Html ? html_atom_ : utf8_;
    XConvertSelection(display_, clipboard_, target, property_, window_, CurrentTime);
    XFlush(display_);
    // A second without an answer gives up; a large answer coming in chunks may take longer,
    // as long as each chunk follows within a second, up to a minute in all.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!answered_ && std::chrono::steady_clock::now() < give_up) {
      const std::uint64_t seen = chunks_;
      // Waiting releases the mutex so finish() can record progress. With chunks_ at 3, a new chunk
      // makes it 4 and the loop goes round again; a full second still at 3 ends the read.
      changed_.wait_for(lock, std::chrono::seconds(1),
                        [&] { return answered_ || chunks_ != seen; });
      if (!answered_ && chunks_ == seen) break;
    }
    // Once this is false, take_chunk() ignores late chunks of an abandoned transfer.
    incremental_ = false;
    reading_ = false;
    return std::exchange(answer_, std::nullopt);
  }

 private:
  Owner() = default;

  bool open(std::string& error) {
    // Xlib's locking has to be on before the display opens, since callers and serve() share the
    // connection.
    XInitThreads();
    display_ = XOpenDisplay(nullptr);
    if (!display_) {
      error = "no connection to the X display for the clipboard";
      return false;
    }
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    // The chunks of a large answer are announced as changes of our window's property.
    XSelectInput(display_, window_, PropertyChangeMask);
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    targets_ = XInternAtom(display_, "TARGETS", False);
    utf8_ = XInternAtom(display_, "UTF8_STRING", False);
    plain_ = XInternAtom(display_, "text/plain", False);
    plain_utf8_ = XInternAtom(display_, "text/plain;charset=utf-8", False);
    html_atom_ = XInternAtom(display_, "text/html", False);
    property_ = XInternAtom(display_, "CELLWRIGHT_CLIPBOARD", False);
    incr_ = XInternAtom(display_, "INCR", False);
    XFlush(display_);
    // Started last: serve() reads the window and atoms without a lock.
    std::thread([this] { serve(); }).detach();
    return true;
  }

  void serve() {
    const int fd = ConnectionNumber(display_);
    while (true) {
      while (XPending(display_) > 0) {
        XEvent ev;
        XNextEvent(display_, &ev);
        if (ev.type == SelectionRequest) answer_request(ev.xselectionrequest);
        if (ev.type == SelectionNotify) take_notify(ev.xselection);
        if (ev.type == PropertyNotify) take_chunk(ev.xproperty);
      }
      // A caller's round trip may pull events off the socket into Xlib's queue, where poll()
      // cannot see them; the 200 ms limit makes sure XPending looks again.
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, 200);
    }
  }

  void answer_request(const XSelectionRequestEvent& r) {
    XSelectionEvent reply{};
    reply.type = SelectionNotify;
    reply.display = r.display;
    reply.requestor = r.requestor;
    reply.selection = r.selection;
    reply.target = r.target;
    reply.time = r.time;
    // Older clients may name no property; by convention the target then doubles as the property
    // name.
    reply.property = r.property == None ? r.target : r.property;
    std::string html, text;
    {
      std::lock_guard lock(mutex_);
      html = html_;
      text = text_;
    }
    if (r.target == targets_) {
      // HTML stands last so that a count of 5 leaves it out when there is none.
      Atom offered[] = {targets_, utf8_, XA_STRING, plain_, plain_utf8_, html_atom_};
      const int count = html.empty() ? 5 : 6;
      XChangeProperty(display_, r.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(offered), count);
    } else if (r.target == utf8_ || r.target == XA_STRING || r.target == plain_ ||
               r.target == plain_utf8_ || (r.target == html_atom_ && !html.empty())) {
      const std::string& data = r.target == html_atom_ ? html : text;
      XChangeProperty(display_, r.requestor, reply.property, r.target, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(data.data()),
                      static_cast<int>(data.size()));
    } else {
      // A reply without a property tells the requestor that the conversion was refused.
      reply.property = None;
    }
    XSendEvent(display_, r.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
    XFlush(display_);
  }

  // Reads and deletes our property; deleting it is what asks the owner for the next chunk.
  struct Property {
    Atom type = None;
    int format = 0;
    std::string bytes;
  };
  std::optional<Property> take_property() {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    std::optional<Property> got;
    // The length is in 32-bit units, so 1 << 24 asks for up to 64 MiB; the server deletes the
    // property only when the read reaches its end.
    if (XGetWindowProperty(display_, window_, property_, 0, 1 << 24, True, AnyPropertyType, &type,
                           &format, &items, &after, &data) == Success) {
      got = Property{type, format, {}};
      // Xlib hands 32-bit items as longs.
      const std::size_t item = format == 8 ? 1 : format == 16 ? 2 : sizeof(long);
      if (data) got->bytes.assign(reinterpret_cast<char*>(data), items * item);
    }
    if (data) XFree(data);
    return got;
  }

  Transfer::Kind kind_of(Atom type) const {
    if (type == utf8_ || type == plain_utf8_ || type == plain_) return Transfer::Kind::Utf8;
    if (type == XA_STRING) return Transfer::Kind::Latin1;
    if (type == html_atom_) return Transfer::Kind::Html;
    return Transfer::Kind::Other;
  }

  // Reports a step to the waiting read(): More only counts a chunk and extends the wait, while
  // Done and Failed both end it, Failed setting no answer.
  void finish(Transfer::Step step) {
    std::lock_guard lock(mutex_);
    if (step == Transfer::Step::More) {
      ++chunks_;
    } else {
      if (step == Transfer::Step::Done) answer_ = transfer_.text();
      answered_ = true;
      incremental_ = false;
    }
    changed_.notify_all();
  }

  void take_notify(const XSelectionEvent& e) {
    if (e.property == None) return finish(Transfer::Step::Failed);
    const auto p = take_property();
    if (!p) return finish(Transfer::Step::Failed);
    // An INCR property holds a size, not text, so Transfer::first() does not store its bytes.
    const bool incremental = p->type == incr_;
    Transfer::Kind kind = kind_of(p->type);
    if (incremental) {
      // The answer's type is only known from its chunks; the flavour asked for says it.
      std::lock_guard lock(mutex_);
      kind = wanted_ == Flavour::Html ? Transfer::Kind::Html : Transfer::Kind::Utf8;
      incremental_ = true;
    }
    finish(transfer_.first(kind, incremental, p->format, p->bytes));
  }

  void take_chunk(const XPropertyEvent& e) {
    if (e.window != window_ || e.atom != property_ || e.state != PropertyNewValue) return;
    {
      std::lock_guard lock(mutex_);
      // A one-piece answer also raises a property change, ahead of its SelectionNotify; taking it
      // here would delete it before take_notify() could read it.
      if (!incremental_ || answered_) return;
    }
    const auto p = take_property();
    if (!p) return finish(Transfer::Step::Failed);
    finish(transfer_.chunk(p->format, p->bytes));
  }

  Display* display_ = nullptr;
  Window window_ = 0;
  Atom clipboard_ = 0, targets_ = 0, utf8_ = 0, plain_ = 0, plain_utf8_ = 0, html_atom_ = 0,
       property_ = 0, incr_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string html_, text_;
  bool reading_ = false, answered_ = false, incremental_ = false;
  Flavour wanted_ = Flavour::Text;
  std::uint64_t chunks_ = 0;
  // Touched only by the thread that serves the connection.
  Transfer transfer_;
  std::optional<std::string> answer_;
};

}  // namespace

plv_base::Result<void, std::string> write(const std::string& html, const std::string& text) {
  std::string error;
  Owner* o = Owner::get(error);
  if (!o) return error;
  return o->write(html, text);
}

std::optional<std::string> read(Flavour flavour) {
  // The caller gets no error text from a read: a missing display looks like an empty clipboard.
  std::string error;
  Owner* o = Owner::get(error);
  if (!o) return std::nullopt;
  return o->read(flavour);
}

}  // namespace plotvane_data::clipboard

// Xlib's macros end with this file: the files after it may share its build unit, and a
// `Status` or `None` of theirs must stay their own.
#undef Status
#undef Bool
#undef True
#undef False
#undef None
