// The picker's web view on WebKitGTK: a window with a WebKitWebView whose
// "plvpicker" files come from the library and whose "plv" messages go to it.
#include "web_view.h"

#include <X11/extensions/XTest.h>
#include <cairo.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <map>
#include <optional>
#include <vector>

namespace plvmac_sim::web {
namespace {

// The screen the host's frames are given on (points, origin bottom-left).
constexpr double kScreenHeight = 900;

struct Engine {
  bool started = false;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  void (*serve)(long, const char*) = nullptr;
  void (*message)(const char*, const char*) = nullptr;
  std::map<long, WebKitURISchemeRequest*> tasks;
  long next_task = 1;
  bool visible = false;
  std::vector<std::string> messages;  // handed to the library, in order
};
Engine& engine() {
  static Engine e;
  return e;
}

// The protocol of the page that posted: the view's own page. Frames of
// other origins inside it are refused by the page's policy (it loads no
// frames at all).
std::string page_protocol() {
  const char* uri = webkit_web_view_get_uri(engine().view);
  if (!uri) return {};
  char* scheme = g_uri_parse_scheme(uri);
  std::string p = scheme ? scheme : "";
  g_free(scheme);
  return p;
}

// The engine's script values live in one script context of this process,
// which the engine drops when idle. Its teardown runs the program's own
// copy of the standard library's shared-pointer release on the engine's
// objects, which sanitizer builds check against type information the engine
// is built without: the context is kept for the life of the program.
void keep_context(JSCValue* value) {
  static JSCContext* kept = nullptr;
  if (!kept && value) kept = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
}

void on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
  Engine& e = engine();
  if (!e.message) return;
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  keep_context(value);
  // A body without a JSON form (a function, undefined) is handed on as null.
  char* json = value ? jsc_value_to_json(value, 0) : nullptr;
  const std::string protocol = page_protocol();
  e.message(protocol.c_str(), json);
  // Counted once the library has handled it, so a script that waits for it
  // then sees what the library made of it.
  e.messages.emplace_back(json ? json : "null");
  g_free(json);
}

void on_scheme(WebKitURISchemeRequest* request, gpointer) {
  Engine& e = engine();
  const long task = e.next_task++;
  e.tasks[task] = WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request));
  if (e.serve) e.serve(task, webkit_uri_scheme_request_get_uri(request));
  // A file the library did not answer still ends, as not found.
  if (auto it = e.tasks.find(task); it != e.tasks.end()) answer(task, 404, "", "", 0);
}

// A script's result or a picture the host waits for. Given up when it
// takes too long; the engine's late answer then only frees it.
struct Waiting {
  bool done = false, ok = false, abandoned = false;
  std::string text;
};

void eval_finished(GObject* view, GAsyncResult* res, gpointer data) {
  auto done = reinterpret_cast<void (*)(const char*, const char*)>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), res, &error);
  keep_context(value);
  if (error) {
    if (done) done(nullptr, error->message);
    g_error_free(error);
    return;
  }
  char* text = value && !jsc_value_is_undefined(value) && !jsc_value_is_null(value)
                   ? jsc_value_to_string(value)
                   : nullptr;
  if (done) done(text, nullptr);
  g_free(text);
  if (value) g_object_unref(value);
}

// Marks `w` done; true when nothing is left to do with the answer: the wait
// was given up (`w` is freed) or the engine failed (its message is kept).
bool settled(Waiting* w, GError* error) {
  w->done = true;
  const bool failed = error != nullptr;
  if (failed) {
    w->text = error->message;
    g_error_free(error);
  }
  if (w->abandoned) {
    delete w;
    return true;
  }
  return failed;
}

void eval_waited(GObject* view, GAsyncResult* res, gpointer data) {
  auto* w = static_cast<Waiting*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), res, &error);
  keep_context(value);
  if (settled(w, error)) {
    if (value) g_object_unref(value);
    return;
  }
  w->ok = true;
  if (value && !jsc_value_is_undefined(value)) {
    char* text = jsc_value_to_string(value);
    w->text = text ? text : "";
    g_free(text);
  } else {
    w->text = "undefined";
  }
  if (value) g_object_unref(value);
}

void snapshot_done(GObject* view, GAsyncResult* res, gpointer data) {
  auto* w = static_cast<Waiting*>(data);
  GError* error = nullptr;
  cairo_surface_t* s = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), res, &error);
  if (settled(w, error)) {
    if (s) cairo_surface_destroy(s);
    return;
  }
  w->ok = cairo_surface_write_to_png(s, w->text.c_str()) == CAIRO_STATUS_SUCCESS;
  if (!w->ok) w->text = "the picture could not be written";
  cairo_surface_destroy(s);
}

// Runs the engine until `w` is done or `ms` have passed.
bool wait_for(const Waiting& w, double ms) {
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(ms);
  while (!w.done && std::chrono::steady_clock::now() < until) {
    pump();
    if (!w.done) g_usleep(2000);
  }
  return w.done;
}

}  // namespace

bool start(std::string& why) {
  Engine& e = engine();
  if (e.started) return true;
  if (!g_getenv("DISPLAY") && !g_getenv("WAYLAND_DISPLAY")) {
    why = "no display";
    return false;
  }
  if (!gtk_init_check(nullptr, nullptr)) {
    why = "the display cannot be opened";
    return false;
  }
  e.started = true;
  return true;
}

bool active() { return engine().started; }

int create(double width, double height, const char* title, void (*serve)(long, const char*),
           void (*message)(const char*, const char*)) {
  Engine& e = engine();
  if (!e.started) return 0;
  e.serve = serve;
  e.message = message;
  if (e.view) return 1;
  // Nothing of the page is kept on disk.
  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_register_uri_scheme(context, "plvpicker", on_scheme, nullptr, nullptr);
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-received::plv", G_CALLBACK(on_message), nullptr);
  webkit_user_content_manager_register_script_message_handler(content, "plv");
  e.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                        "user-content-manager", content, nullptr));
  g_object_unref(context);
  g_object_unref(content);
  e.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(e.window), title ? title : "");
  gtk_window_set_decorated(GTK_WINDOW(e.window), FALSE);
  gtk_window_set_keep_above(GTK_WINDOW(e.window), TRUE);
  gtk_window_set_default_size(GTK_WINDOW(e.window), static_cast<int>(width),
                              static_cast<int>(height));
  gtk_container_add(GTK_CONTAINER(e.window), GTK_WIDGET(e.view));
  gtk_widget_show(GTK_WIDGET(e.view));
  // Closing the window only hides it: the page stays loaded.
  g_signal_connect(e.window, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
  return 1;
}

void load(const char* url) {
  if (engine().view && url) webkit_web_view_load_uri(engine().view, url);
}

void eval(const char* script, void (*done)(const char*, const char*)) {
  if (!engine().view || !script) {
    if (done) done(nullptr, "no page");
    return;
  }
  webkit_web_view_evaluate_javascript(engine().view, script, -1, nullptr, nullptr, nullptr,
                                      eval_finished, reinterpret_cast<gpointer>(done));
}

void answer(long task, int status, const char* type, const char* body, unsigned long length) {
  Engine& e = engine();
  const auto it = e.tasks.find(task);
  // Each request is answered once.
  if (it == e.tasks.end()) return;
  WebKitURISchemeRequest* request = it->second;
  e.tasks.erase(it);
  GBytes* bytes =
      g_bytes_new(status == 200 && body ? body : "", status == 200 && body ? length : 0);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (status == 200) {
    soup_message_headers_append(headers, "Content-Type", type ? type : "");
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_content_type(response, type ? type : "");
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
  g_object_unref(request);
}

void show(const double f[4]) {
  Engine& e = engine();
  if (!e.window) return;
  gtk_window_resize(GTK_WINDOW(e.window), static_cast<int>(f[2]), static_cast<int>(f[3]));
  gtk_window_move(GTK_WINDOW(e.window), static_cast<int>(f[0]),
                  static_cast<int>(kScreenHeight - f[1] - f[3]));
  gtk_widget_show(e.window);
  gtk_window_present(GTK_WINDOW(e.window));
  gtk_widget_grab_focus(GTK_WIDGET(e.view));
  e.visible = true;
}

void hide() {
  Engine& e = engine();
  if (e.window) gtk_widget_hide(e.window);
  e.visible = false;
}

int visible() { return engine().visible ? 1 : 0; }

void pump() {
  if (!engine().started) return;
  // Bounded: a page that keeps the engine busy cannot hold the host's loop.
  for (int i = 0; i < 1000 && g_main_context_iteration(nullptr, FALSE); ++i) {
  }
}

bool eval_wait(const std::string& script, double ms, std::string& out) {
  if (!engine().view) {
    out = "no page";
    return false;
  }
  auto* w = new Waiting;
  webkit_web_view_evaluate_javascript(engine().view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      eval_waited, w);
  if (!wait_for(*w, ms)) {
    out = "no result in time";
    w->abandoned = true;
    return false;
  }
  out = w->text;
  const bool ok = w->ok;
  delete w;
  return ok;
}

bool click(double x, double y) {
  Engine& e = engine();
  if (!e.view || !e.visible) return false;
  GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(e.view));
  GdkDisplay* display = gdk_display_get_default();
  if (!w || !GDK_IS_X11_DISPLAY(display)) return false;
  int ox = 0, oy = 0;
  gdk_window_get_origin(w, &ox, &oy);
  // The pointer itself moves and presses, as the user's would: the page
  // sees a trusted click at that point.
  Display* dpy = gdk_x11_display_get_xdisplay(display);
  const int px = ox + static_cast<int>(x), py = oy + static_cast<int>(y);
  const bool ok = XTestFakeMotionEvent(dpy, -1, px, py, CurrentTime) &&
                  XTestFakeButtonEvent(dpy, 1, True, CurrentTime) &&
                  XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
  XFlush(dpy);
  return ok;
}

bool snapshot(const std::string& path, double ms, std::string& why) {
  if (!engine().view) {
    why = "no page";
    return false;
  }
  auto* w = new Waiting;
  w->text = path;
  webkit_web_view_get_snapshot(engine().view, WEBKIT_SNAPSHOT_REGION_VISIBLE,
                               WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, snapshot_done, w);
  if (!wait_for(*w, ms)) {
    why = "no picture in time";
    w->abandoned = true;
    return false;
  }
  why = w->ok ? "" : w->text;
  const bool ok = w->ok;
  delete w;
  return ok;
}

std::size_t message_count() { return engine().messages.size(); }
std::string message_at(std::size_t i) {
  const auto& m = engine().messages;
  return i < m.size() ? m[i] : std::string();
}

}  // namespace plvmac_sim::web
