// The Japanese texts, scanned in order by the lookup (the first equal key wins).
#include "i18n/catalogue.h"

namespace cellwright_ui::i18n::ja {
namespace {

constexpr Entry kJapanese[] = {
    {"Paste", "貼り付け"},
    {"Copy (⌘C)", "コピー (⌘C)"},
    {"Find…", "検索…"},
    {"General", "標準"},
    {"Options|General", "基本設定"},
};

}  // namespace

std::size_t size() { return std::size(kJapanese); }
const Entry* entries() { return kJapanese; }

}  // namespace cellwright_ui::i18n::ja
