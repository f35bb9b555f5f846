// The web chart picker: a page the helper serves, shown in a web view in a
// floating panel. The library serves the page's files from the helper
// through the "plvpicker" scheme, passes the page's messages on to it and
// carries out the helper's action lines. A page that never says hello
// switches the process to the natively drawn picker. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "plvmac/platform.h"

namespace plvmac::webpicker {

inline constexpr double kWidth = 780, kHeight = 620;
inline constexpr double kHelloWithinMs = 8000;
inline constexpr double kPollEveryMs = 50;
inline constexpr const char* kEntry = "plvpicker://picker/index.html";

// A file of the scheme as the helper answered "wp asset": 404 without an
// answer, without "W" TAB or without a line feed; else 200 with the content
// type of the first line and the rest less the helper's timing line.
struct File {
  int status = 404;
  std::string content_type, body;
};
File file_of(const std::optional<std::string>& answer);
// The file a scheme URL names: its path without the slashes around it,
// "index.html" for none.
std::string path_of_url(const std::string& url);

// The panel's frame: at most 780 x 620 points and 24 points inside the
// visible frame, centred on the reference window where it fits.
platform::Rect place(const platform::Rect& reference, const platform::Rect& visible);

// `plvmac_insert_from`: shows the picker (1), or the native one when the
// web picker is off.
long long open();
// Carries out the action lines of a "wp" answer.
void apply(const std::optional<std::string>& answer);
void close();

// The host's calls: a file request of the scheme and a message of the page.
void serve(long task, const char* url);
void receive(const char* protocol, const char* json);
// `plvmac_test_wp`: runs a script in the page, its result to wp-reply.txt.
long long test_script(const char* script);

struct Status {
  bool built = false, ready = false, off = false, loading = false, polling = false;
};
Status status();
// Forgets the picker, as a new process would start (tests).
void reset();

}  // namespace plvmac::webpicker
