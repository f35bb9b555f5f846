// A TOML file (Codex's config.toml) read as tables and edited in place.
//
// The TOML library reads the file but keeps no formatting, so edits are made
// on the text itself: the file is cut into its statements (table headers and
// key/value pairs, each with the lines it spans), and an edit removes or
// inserts whole statements of the one table it is about. Every other byte of
// the file, comments and spacing included, stays as it was. After each edit
// the text is read again and must hold exactly the tables the edit meant;
// otherwise the edit is refused and the document is left unchanged.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plv_base/result.h"

namespace plv_mcp_connect::tomldoc {

using Keys = std::vector<std::string>;

enum class Kind { missing, table, inline_table, string, array, other };

class Document {
 public:
  Document();  // an empty file
  ~Document();
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;
  Document(const Document&);
  Document& operator=(const Document&);

  // The document of a text, or the reader's message.
  static plv_base::Result<Document, std::string> parse(std::string_view text);

  Kind kind(const Keys& keys) const;
  // The string at `keys`, when there is one.
  std::optional<std::string> string(const Keys& keys) const;
  // The array at `keys` when every element is a string.
  std::optional<std::vector<std::string>> strings(const Keys& keys) const;
  // Whether the table at `keys` has a member `key`.
  bool has(const Keys& keys, std::string_view key) const;

  // Takes the table or value at `keys` out, with everything under it.
  plv_base::Status remove(const Keys& keys);
  // Sets "command" and "args" in the table at `keys` (made when missing),
  // keeping its other members.
  plv_base::Status set_command(const Keys& keys, const std::string& command,
                               const std::vector<std::string>& args);

  const std::string& text() const { return text_; }

 private:
  struct Tree;
  plv_base::Status replace(std::string text, const Tree& expected);

  std::string text_;
  std::unique_ptr<Tree> tree_;
};

// A key as TOML writes it: bare when it can be, else a quoted string.
std::string key_text(std::string_view key);
// A TOML basic string holding `text`.
std::string string_text(std::string_view text);

}  // namespace plv_mcp_connect::tomldoc
