// The pasted-text splitter on arbitrary bytes, each field then entered as typed input into a
// workbook: splitting keeps its field bound and entering never faults.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cmd/edit/edit.h"
#include "cmd/edit/paste.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace edit = cellwright_engine::cmd::edit;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  constexpr std::size_t kFields = 4096;
  auto lines = edit::split_paste_text_bounded(text, kFields);
  if (!lines) return 0;
  std::size_t fields = 0;
  cellwright_model::workbook::Workbook wb;
  wb.sheets.push_back(std::make_shared<cellwright_model::sheet::Sheet>("Sheet1"));
  for (std::size_t i = 0; i < lines->size(); ++i) {
    for (std::size_t j = 0; j < (*lines)[i].size(); ++j) {
      const auto& field = (*lines)[i][j];
      if (field.size() > size) __builtin_trap();
      ++fields;
      auto cell = edit::input_to_cell(field, 0, static_cast<std::uint32_t>(i % 1048576),
                                      static_cast<std::uint32_t>(j % 16384), wb);
      (void)cell;
    }
  }
  if (fields > kFields) __builtin_trap();
  return 0;
}
