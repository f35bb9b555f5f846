// Compound files and encrypted packages from arbitrary bytes: every answer is a value, in
// bounded time and memory.
#include <cstddef>
#include <cstdint>
#include <span>

#include "cellwright_xlsx/cfb.h"
#include "cellwright_xlsx/crypto.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> bytes(data, size);
  (void)cellwright_xlsx::cfb::is_encrypted(bytes);
  auto opened = cellwright_xlsx::cfb::Compound::open(bytes);
  if (auto* c = std::get_if<cellwright_xlsx::cfb::Compound>(&opened)) {
    (void)c->root_stream("EncryptionInfo");
    (void)c->root_stream("Workbook");
  }
  if (std::holds_alternative<cellwright_xlsx::crypto::Ok>(
          cellwright_xlsx::crypto::check_encryption(bytes)))
    (void)cellwright_xlsx::crypto::decrypt(bytes, "password");
  (void)cellwright_xlsx::crypto::base64(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
