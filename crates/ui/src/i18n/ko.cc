// The Korean catalogue.
#include "i18n/catalogue.h"

namespace cellwright_ui::i18n::ko {
namespace {

// Word order may differ from English, as in "{page}/{pages} 페이지", but the placeholder names stay
// unchanged.
constexpr Entry kRaw[] = {
    {"Paste", "붙여넣기"},
    {"Copy (⌘C)", "복사 (⌘C)"},
    {"Top\nAlign", "위쪽\n맞춤"},
    {"Orientation", "방향"},
    {"Page Layout|Orientation", "용지 방향"},
    {"Find…", "찾기…"},
    {"New\nComment", "새 댓글"},
    {"100%", "100%"},
    {"About\nSpreadsheet editor", "Spreadsheet editor\n정보"},
    {"View", "보기"},
    {"General", "일반"},
    {"Sheet Options|View", "화면"},
    {"Save", "저장"},
    {"{n} min ago", "{n}분 전"},
    {"{n} days ago", "{n}일 전"},
    {"Lock the sheet structure so sheets can't be added, moved, renamed or deleted.", "시트 구조를 잠가 시트를 추가, 이동, 이름 바꾸기 또는 삭제할 수 없게 합니다."},
    {"Page {page} of {pages}", "{page}/{pages} 페이지"},
    {"Options|General", "일반"},
    {"Options|Save", "저장"},
};
// Lengths count UTF-8 bytes: "⌘" takes 3, so "Copy (⌘C)" has 11, the same as "New\nComment" and
// "Orientation", and sorts ahead of both.
constexpr auto kTable = sorted(kRaw);
static_assert(keys_unique(kTable), "a key occurs twice");

}  // namespace

// A key without a row, such as "Zoom", gives an empty result.
std::optional<std::string_view> translate(std::string_view key) { return find(kTable, key); }
std::span<const Entry> entries() { return kTable; }

}  // namespace cellwright_ui::i18n::ko
