// The picker's web view as a real web engine shows it: a window of its own
// holding the page, the page's files asked of the library, its messages
// handed to the library. Used only when the program runs on a display and
// the script asks for it; otherwise the program's stand-in view is used.
#pragma once

#include <cstddef>
#include <string>

namespace plvmac_sim::web {

// Opens the display for the engine; false (with the reason) when there is
// none. Once it succeeded, the host table's web entries go to the engine.
bool start(std::string& why);
bool active();

int create(double width, double height, const char* title, void (*serve)(long, const char*),
           void (*message)(const char*, const char*));
void load(const char* url);
void eval(const char* script, void (*done)(const char*, const char*));
void answer(long task, int status, const char* type, const char* body, unsigned long length);
void show(const double frame[4]);
void hide();
int visible();

// Runs what the engine has pending (page loads, scripts' results, messages)
// without waiting.
void pump();

// Runs a script in the page and waits (up to `ms`) for its result's text
// form; false with the error's description when it failed or took longer.
bool eval_wait(const std::string& script, double ms, std::string& out);

// The user clicks the view at a point of the page (its CSS pixels, from
// the view's top left); false when the view is not on screen.
bool click(double x, double y);

// Writes the visible part of the page as PNG; false with the reason.
bool snapshot(const std::string& path, double ms, std::string& why);

// The JSON forms of the page's messages handed to the library so far, in
// order, and how many (a script waits for one instead of for time).
std::size_t message_count();
std::string message_at(std::size_t i);

}  // namespace plvmac_sim::web
