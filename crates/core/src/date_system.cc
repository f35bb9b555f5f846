/*
 * Maps the two date systems to the exact, case-sensitive names D1900 and D1904 and back; other
 * names give nullopt.
 */
#include "cellwright_core/date_system.h"

namespace cellwright_core::date {

std::string_view date_system_name(DateSystem sys) {
  return sys == DateSystem::D1904 ? "D1904" : "D1900";
}

std::optional<DateSystem> date_system_from_name(std::string_view name) {
  if (name == "D1900") return DateSystem::D1900;
  if (name == "D1904") return DateSystem::D1904;
  return std::nullopt;
}

}  // namespace cellwright_core::date
