// Stored password hashes and colours come from files: no input may crash their readers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cellwright_model/b64.h"
#include "cellwright_model/color.h"
#include "cellwright_model/password.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cellwright_model;
  const std::string_view in(reinterpret_cast<const char*>(data), size);

  // Base64 round trip: whatever decodes must encode to text that decodes to the same bytes.
  if (const auto bytes = b64::decode(in)) {
    const auto again = b64::decode(b64::encode(*bytes));
    if (!again || *again != *bytes) __builtin_trap();
  }
  (void)style::Color::from_hex(in);

  // Fields separated by NUL: algorithm, hash, salt, password; a small spin count keeps runs fast.
  std::string_view parts[4];
  std::string_view rest = in;
  for (auto& p : parts) {
    const std::size_t cut = rest.find('\0');
    p = rest.substr(0, cut);
    rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  }
  const std::uint32_t spin = size > 0 ? data[0] % 8 : 0;
  const password::PasswordHash stored{
      password::Iterated{std::string(parts[0]), std::string(parts[1]), std::string(parts[2]), spin}};
  (void)stored.verify(parts[3]);
  (void)password::legacy_hash(in);
  return 0;
}
