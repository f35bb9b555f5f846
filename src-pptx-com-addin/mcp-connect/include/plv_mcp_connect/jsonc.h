// A JSON-with-comments file (OpenCode's opencode.jsonc) edited in place.
//
// The JSON5 reader keeps no formatting, so, as for TOML, edits are made on
// the text itself: one object member is put or taken out, and every other
// byte (comments, key order, indentation, trailing commas) stays as it was.
// A member is written on a line of its own, indented as its neighbours, when
// they stand on lines of their own, and beside them otherwise; taking out a
// member this put in gives the text back byte for byte (an object that held
// only blank lines comes back as "{}"). After each edit the
// text is read again and must hold exactly the value the edit meant;
// otherwise the edit is refused and the text is left unchanged.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plv_base/result.h"
#include "plv_json/value.h"

namespace plv_mcp_connect::jsonc {

using Keys = std::vector<std::string>;

class Text {
 public:
  // `text` must be JSON5 whose root is an object (what json5::parse takes).
  static plv_base::Result<Text, std::string> parse(std::string text);

  // Sets the member at `keys` to `value`, making the objects on the way
  // when missing; "... is not an object" when a key on the way holds
  // something else.
  plv_base::Status put(const Keys& keys, const plv_json::Value& value);
  // Takes the member at `keys` out; nothing to do when it is absent.
  plv_base::Status remove(const Keys& keys);

  const std::string& text() const { return text_; }
  const plv_json::Value& value() const { return value_; }

 private:
  plv_base::Status replace(std::string text, const plv_json::Value& expected);

  std::string text_;
  plv_json::Value value_;
};

}  // namespace plv_mcp_connect::jsonc
