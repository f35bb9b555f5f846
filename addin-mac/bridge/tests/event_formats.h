// The formats of the event log's core records, written as the library's
// printf-style formats: "%@" and "%s" a text, "%d", "%ld" and "%lu" an
// integer, "%.Nf" a number with exactly N decimals. A record of one of these
// kinds must be exactly one of its formats: the same keys in the same order,
// the fixed values as given, numbers written with the given decimals.
#pragma once

#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace event_formats {

inline const std::vector<std::string>& formats() {
  static const std::vector<std::string> f = {
      R"("ev":"attach","bound":%d,"helper":"%@")",
      R"("ev":"bind","win":%ld)",
      R"("ev":"window_switch","win":%ld)",
      R"("ev":"resume","why":"%@")",
      R"("ev":"enabled","on":%ld)",
      R"("ev":"exc","where":"event")",
      R"("ev":"exc","where":"commit")",
      R"("ev":"reconnect")",
      R"("ev":"helper_start","why":"%@","pid":%d,"errno":%d,"errno_setsid":%d,"path":"%@","home":"%@")",
      R"("ev":"helper_start","via":"script","why":"%@","pid":%d,"code":%ld,"helper":"%@")",
      R"("ev":"helper_exit","pid":%d,"status":%d)",
      R"("ev":"helper_exit","pid":%d,"via":"script")",
      R"("ev":"update_start","pid":%d,"code":%ld)",
      R"("ev":"push_open")",
      R"("ev":"push_lost")",
      R"("ev":"push_refused")",
      R"("ev":"push","chart":"%@","selected":%d)",
      R"("ev":"vba_op","op":"%@")",
      R"("ev":"reload","why":"%@")",
      R"("ev":"commit","what":"%@","helper":%.3f,"queued":%.3f,"vba":%.3f,"total":%.3f,"r":%d)",
      R"("ev":"gridsheet_refused","why":"%@")",
      R"("ev":"vbadone","helper":%.3f)",
      R"("ev":"load","chart":"%@","helper":%.3f)",
      R"("ev":"load_failed","chart":"%@")",
      R"("ev":"charts_forgot","n":%lu,"loaded":%lu)",
      R"("ev":"restore_sel","charts":"%@","powerpoint":%ld)",
      R"("ev":"slide","charts":%ld,"powerpoint":%ld,"helper":%.3f)",
      R"("ev":"selcheck","us":%.1f,"kind":%ld,"missed":%ld)",
      R"("ev":"sel","on":%ld,"shared":1,"selected":"%@")",
      R"("ev":"sel_ms","bind":%.2f,"slide":%.2f,"ov":%.2f,"rest":%.2f,"trace":%.2f,"trace_rest":%.2f,"ov_req":%.2f,"ov_draw":%.2f,"ov_trace":%.2f,"draw":%.2f,"place":%.2f,"display":%.2f,"rect":%.2f,"flush":%.2f,"rects":%ld,"px":%.0f,"view_px":%.0f,"pre":%.2f)",
      R"("ev":"desync_fixed","cause":"%@","charts":"%@","fixed":%ld)",
      R"("ev":"undo_step","kind":%d,"sync":%d,"sync_err":%ld,"err":%ld)",
      R"("ev":"undo_seen","redo":%d,"via":"%@")",
      R"("ev":"half_step","redo":%d,"ran":%d,"via":"%@")",
      R"("ev":"sheet_session_step","redo":%d,"at":%lu)",
      R"("ev":"sheet_session_end","why":"%@","writes":%lu)",
      R"("ev":"text_checkpoint","why":"%@","answer":"not editing")",
      R"("ev":"text_checkpoint","why":"%@","answer":"%@","r":%d,"ms":%.1f)",
      R"("ev":"contrast","on":0)",
      R"("ev":"contrast","on":1,"line":"%@")",
      R"("ev":"unclean","previous":"%@")",
      R"("ev":"running_cleared","why":"%s")",
  };
  return f;
}

// The pattern a format allows. Texts in the log never hold a double quote or
// a backslash (the log writes them as a single quote and a slash).
inline std::string pattern_of(const std::string& format) {
  static const std::regex conversion(R"(%@|%s|%lu|%ld|%d|%\.([0-9])f)");
  std::string out;
  auto literal = [&out](const std::string& text) {
    for (char c : text) {
      if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
      out += c;
    }
  };
  std::size_t at = 0;
  for (std::sregex_iterator it(format.begin(), format.end(), conversion), end; it != end; ++it) {
    literal(format.substr(at, static_cast<std::size_t>(it->position()) - at));
    const std::string m = it->str();
    if (m == "%@" || m == "%s")
      out += R"([^"\\]*)";
    else if (m[1] == '.')
      out += (*it)[1] == "0" ? "-?[0-9]+" : "-?[0-9]+\\.[0-9]{" + (*it)[1].str() + "}";
    else
      out += "-?[0-9]+";
    at = static_cast<std::size_t>(it->position() + it->length());
  }
  literal(format.substr(at));
  return out;
}

// The record kind a format is for ("sel" for "ev":"sel",...).
inline std::string kind_of(const std::string& record) {
  const std::string key = "\"ev\":\"";
  const auto at = record.find(key);
  if (at == std::string::npos) return "";
  const auto from = at + key.size();
  return record.substr(from, record.find('"', from) - from);
}

inline bool has_format(const std::string& kind) {
  for (const auto& f : formats())
    if (kind_of(f) == kind) return true;
  return false;
}

// Checks one line of the log: empty when it is a record of another kind or
// matches one of its kind's formats, otherwise what is wrong.
inline std::string check_line(const std::string& line) {
  const std::string kind = kind_of(line);
  if (!has_format(kind)) return "";
  for (const auto& f : formats()) {
    if (kind_of(f) != kind) continue;
    const std::regex whole(R"(\{"t":[0-9]+\.[0-9]{3},)" + pattern_of(f) + R"(\})");
    if (std::regex_match(line, whole)) return "";
  }
  return "record does not match its format: " + line;
}

// Checks every line of a log; gives the kinds of core records seen.
inline std::map<std::string, int> check_log(const std::string& log,
                                            std::vector<std::string>& problems) {
  std::map<std::string, int> seen;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    const std::string problem = check_line(line);
    if (!problem.empty()) problems.push_back(problem);
    const std::string kind = kind_of(line);
    if (has_format(kind)) ++seen[kind];
  }
  return seen;
}

}  // namespace event_formats
