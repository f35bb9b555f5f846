/*
 * Puts protection on sheets and on the workbook structure, takes it off, and manages the titled
 * ranges that a password opens on a protected sheet. The commands resolve the sheet or document,
 * check the parameters and any password against the current state, and only then change the model
 * inside transact, so a refusal leaves the workbook as it was. New passwords are stored as salted
 * SHA-512 hashes, while unprotecting a sheet also accepts the older 64-bit check value. Unlocking
 * a range is different: it records the sheet name and title in the document's unlocked_ranges and
 * leaves the sheet alone.
 */
#include "cmd/review/protect.h"

#include <algorithm>

#include "cellwright_model/workbook.h"
#include "cmd/params.h"
#include "plv_base/ascii.h"

namespace cellwright_engine::cmd::review {

using cellwright_model::features::EditRange;
using cellwright_model::features::SheetProtection;
using cellwright_model::password::PasswordHash;

namespace {

constexpr std::string_view kWrong = "The password you supplied is not correct.";
constexpr std::string_view kSubject = "review.allowEditRanges";
// The offset basis of the older 64-bit sheet check value (the usual FNV-1a basis).
constexpr std::uint64_t kFnvBasis = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

std::string password_param(const Json& params) {
  return std::string(str_param(params, "password").value_or(""));
}

// Ok, or the refusal of a password that does not match `hash`.
Done check_password(const PasswordHash& hash, std::string_view password) {
  // The verdict holds either an error text or a bool, so the text has to be ruled out first:
  // std::get<bool> throws while the variant holds a string.
  auto verdict = hash.verify(password);
  if (auto* msg = std::get_if<std::string>(&verdict)) return EngineError::failed(*msg);
  if (!std::get<bool>(verdict)) return EngineError::failed(std::string(kWrong));
  return {};
}

Json range_list(const DocState& doc, const Sheet& sheet) {
  Json out = Json::array();
  for (const auto& er : sheet.edit_ranges) {
    // A range without a password counts as unlocked. For the others the pair is compared exactly,
    // letter case included, which works because the unlock action stores the range's own title and
    // not the caller's spelling.
    const bool unlocked =
        !er.password || std::find(doc.unlocked_ranges.begin(), doc.unlocked_ranges.end(),
                                  std::make_pair(sheet.name, er.title)) != doc.unlocked_ranges.end();
    out.push_back(Json{{"title", er.title},
                       {"range", range_text(er.ranges)},
                       {"password", er.password.has_value()},
                       {"unlocked", unlocked}});
  }
  return out;
}

// Titles match without regard to ASCII letter case, so "budget" finds "Budget". The result is an
// index into edit_ranges and holds only while that list is unchanged.
std::optional<std::size_t> find_range(const Sheet& sheet, std::string_view title) {
  for (std::size_t i = 0; i < sheet.edit_ranges.size(); ++i) {
    if (plv_base::ascii::iequal(sheet.edit_ranges[i].title, title)) return i;
  }
  return std::nullopt;
}

}  // namespace

std::string range_text(const std::vector<RangeRef>& ranges) {
  std::string out;
  for (const auto& r : ranges) {
    if (!out.empty()) out += ',';
    out += r.a1();
  }
  return out;
}

PasswordHash new_password_hash(std::string_view password) {
  // A salt from the system's random source: one built from a counter, an id and the clock
  // could be predicted.
  const auto salt = cellwright_model::password::random_salt();
  return PasswordHash::new_sha512(password, salt);
}

Result protect_sheet(Session& session, const Json& params) {
  auto si_r = target_sheet(session, params);
  if (auto* e = error_of(si_r)) return *e;
  const std::size_t si = std::get<std::size_t>(si_r);
  const Sheet* sheet = session.active_doc()->workbook->sheet(si);
  if (sheet == nullptr) return EngineError::failed("no such sheet");
  // Only a password blocks protecting again. A sheet protected without one goes on, and its old
  // flags are replaced as a whole.
  if (sheet->protection && (sheet->protection->password || sheet->protection->password_hash)) {
    return EngineError::failed(
        "The sheet is protected with a password. Unprotect it first (Review \xE2\x80\xBA "
        "Unprotect Sheet).");
  }
  SheetProtection p;
  // An absent flag reads as false and leaves the action refused; row insertion, for example, is
  // turned down on a protected sheet unless insert_rows is set.
  auto flag = [&](std::string_view key) { return bool_param(params, key).value_or(false); };
  p.format_cells = flag("formatCells");
  p.format_columns = flag("formatColumns");
  p.format_rows = flag("formatRows");
  p.insert_columns = flag("insertColumns");
  p.insert_rows = flag("insertRows");
  p.delete_columns = flag("deleteColumns");
  p.delete_rows = flag("deleteRows");
  p.sort = flag("sort");
  p.autofilter = flag("autofilter");
  const std::string password = password_param(params);
  if (!password.empty()) p.password = new_password_hash(password);
  return transact(session, [&](Ctx& ctx) -> Result {
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    std::get<Sheet*>(s)->protection = p;
    return Json();
  });
}

Result unprotect_sheet(Session& session, const Json& params) {
  auto si_r = target_sheet(session, params);
  if (auto* e = error_of(si_r)) return *e;
  const std::size_t si = std::get<std::size_t>(si_r);
  const Sheet* sheet = session.active_doc()->workbook->sheet(si);
  if (sheet == nullptr) return EngineError::failed("no such sheet");
  const std::string password = password_param(params);
  if (sheet->protection) {
    // The salted hash takes precedence, and the older check value counts only when there is none.
    // Protection with neither is lifted without a password.
    if (sheet->protection->password) {
      PLV_TRY(check_password(*sheet->protection->password, password));
    } else if (sheet->protection->password_hash) {
      std::uint64_t h = kFnvBasis;
      // FNV-1a takes the XOR before the multiplication, which wraps modulo 2^64; stored values
      // match only in that order. The unsigned type matters too: the byte 0xC3 read as a signed
      // char would widen to 0xFFFFFFFFFFFFFFC3 and disturb the upper bits.
      for (unsigned char c : password) {
        h ^= c;
        h *= kFnvPrime;
      }
      if (h != *sheet->protection->password_hash) return EngineError::failed(std::string(kWrong));
    }
  }
  return transact(session, [&](Ctx& ctx) -> Result {
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    std::get<Sheet*>(s)->protection.reset();
    return Json();
  });
}

Result protect_workbook(Session& session, const Json& params) {
  DocState* doc = session.active_doc();
  if (doc == nullptr) return EngineError::no_workbook();
  const Workbook& wb = *doc->workbook;
  const bool on = bool_param(params, "on").value_or(!wb.protected_structure);
  // Asking for the state already in force ends here: no transaction runs, and a password sent
  // along is neither checked nor stored.
  if (on == wb.protected_structure) return Json{{"on", on}};
  const std::string password = password_param(params);
  std::optional<PasswordHash> hash;
  // `hash` stays empty when protection goes off or comes on without a password. The transaction
  // writes it in every case, so lifting protection also clears the old hash.
  if (!on) {
    if (wb.structure_password) {
      PLV_TRY(check_password(*wb.structure_password, password));
    }
  } else if (!password.empty()) {
    hash = new_password_hash(password);
  }
  return transact(session, [&](Ctx& ctx) -> Result {
    ctx.workbook.protected_structure = on;
    ctx.workbook.structure_password = hash;
    return Json{{"on", on}};
  });
}

Result allow_edit_ranges(Session& session, const Json& params) {
  auto si_r = target_sheet(session, params);
  if (auto* e = error_of(si_r)) return *e;
  const std::size_t si = std::get<std::size_t>(si_r);
  DocState* doc = session.active_doc();
  const Sheet* sheet = doc->workbook->sheet(si);
  if (sheet == nullptr) return EngineError::failed("no such sheet");
  const std::string action(str_param(params, "action").value_or("list"));
  const std::string title =
      std::string(plv_base::ascii::trim_c_space(str_param(params, "title").value_or("")));
  if (action != "list" && action != "add" && action != "modify" && action != "delete" &&
      action != "unlock") {
    return bad(kSubject, "unknown action `" + action + "`");
  }
  if (action == "list") return range_list(*doc, *sheet);
  // Unlocking passes on a protected sheet because it changes the document's list, not the ranges.
  if (action != "unlock" && sheet->protection) {
    return EngineError::failed("Unprotect the sheet to change its edit ranges.");
  }
  std::optional<std::size_t> found;
  // After this block `found` is set for modify, delete and unlock, which the later dereferences
  // depend on; for add it stays empty.
  if (action != "add") {
    if (title.empty()) return bad(kSubject, std::string_view("missing `title`"));
    found = find_range(*sheet, title);
    if (!found) return bad(kSubject, "no range titled `" + title + "`");
  }
  const std::string password = password_param(params);
  const std::string sheet_name = sheet->name;
  if (action == "unlock") {
    const EditRange& er = sheet->edit_ranges[*found];
    if (er.password) {
      PLV_TRY(check_password(*er.password, password));
      auto pair = std::make_pair(sheet_name, er.title);
      auto& list = doc->unlocked_ranges;
      if (std::find(list.begin(), list.end(), pair) == list.end()) list.push_back(std::move(pair));
    }
    return range_list(*doc, *sheet);
  }
  EditRange next;
  if (action == "add") {
    std::string t = title;
    if (t.empty()) {
      // Takes the lowest free number: with Range1 and Range3 present, n = 1 is taken and n = 2
      // gives Range2.
      for (std::uint64_t n = 1;; ++n) {
        t = "Range" + std::to_string(n);
        if (!find_range(*sheet, t)) break;
      }
    }
    if (find_range(*sheet, t)) return bad(kSubject, "a range titled `" + t + "` already exists");
    auto ranges = target_ranges(session, params);
    if (auto* e = error_of(ranges)) return *e;
    next.title = t;
    next.ranges = std::get<std::vector<RangeRef>>(ranges);
    if (!password.empty()) next.password = new_password_hash(password);
  } else if (action == "modify") {
    next = sheet->edit_ranges[*found];
    const std::string new_title =
        std::string(plv_base::ascii::trim_c_space(str_param(params, "newTitle").value_or("")));
    if (!new_title.empty()) {
      auto other = find_range(*sheet, new_title);
      // A match with the range itself is no clash, so "budget" can be retitled "Budget".
      if (other && *other != *found)
        return bad(kSubject, "a range titled `" + new_title + "` already exists");
      next.title = new_title;
    }
    // A missing password keeps the current hash, an empty one removes it, and any other text
    // replaces it.
    if (params.contains("password")) {
      if (password.empty()) {
        next.password.reset();
      } else {
        next.password = new_password_hash(password);
      }
    }
    if (params.contains("range")) {
      auto ranges = target_ranges(session, params);
      if (auto* e = error_of(ranges)) return *e;
      next.ranges = std::get<std::vector<RangeRef>>(ranges);
    }
  }
  Result r = transact(session, [&](Ctx& ctx) -> Result {
    auto s = ctx.sheet_mut(si);
    if (auto* e = std::get_if<EngineError>(&s)) return *e;
    auto& list = std::get<Sheet*>(s)->edit_ranges;
    if (action == "add") {
      list.push_back(next);
      return Json();
    }
    // The index was found before the transaction, so it is checked again against the list about to
    // change.
    if (*found >= list.size()) return bad(kSubject, std::string_view("no such range"));
    if (action == "modify") {
      list[*found] = next;
    } else {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(*found));
    }
    return Json();
  });
  // The sheet is looked up again for the answer, since `sheet` was taken before the change.
  if (auto* e = std::get_if<EngineError>(&r)) return *e;
  return range_list(*session.active_doc(), *session.active_doc()->workbook->sheet(si));
}

}  // namespace cellwright_engine::cmd::review
