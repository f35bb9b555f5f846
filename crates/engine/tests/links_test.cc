/*
 * Runs a table of link texts through classify and checks which alternative of the returned variant
 * comes back, and then the string it carries: a target, a URL or a refusal message.
 */
#include <gtest/gtest.h>

#include "cellwright_engine/links.h"

using namespace cellwright_engine::links;

TEST(Links, Classify) {
  struct Case {
    const char* text;
    // Compared with the variant's index(), so these numbers hold only while the alternatives stay
    // in the order Internal, Web, Refused.
    int kind;  // 0 internal, 1 web, 2 refused
    const char* detail;
  };
  // An accepted URL loses its outer blanks but keeps its letter case, while a refusal names the
  // scheme in lower case. An allowed scheme with nothing but blanks after it is refused too. A
  // colon alone doesn't make a scheme: "C:\..." is refused as type "c:", yet "A1:B3" stays an
  // internal target.
  const Case cases[] = {
      {"  https://example.com/a b ", 1, "https://example.com/a b"},
      {"HTTPS://EXAMPLE.COM", 1, "HTTPS://EXAMPLE.COM"},
      {"mailto:someone@example.com", 1, "mailto:someone@example.com"},
      {"http:", 2,
       "Links of type \"http:\" aren't opened. Only http, https and mailto links are allowed."},
      {"http:   ", 2,
       "Links of type \"http:\" aren't opened. Only http, https and mailto links are allowed."},
      {"FTP://host/file", 2,
       "Links of type \"ftp:\" aren't opened. Only http, https and mailto links are allowed."},
      {"javascript:alert(1)", 2,
       "Links of type \"javascript:\" aren't opened. Only http, https and mailto links are "
       "allowed."},
      {"//server/share", 2, "Links to network locations aren't opened."},
      {"\\\\server\\share", 2, "Links to network locations aren't opened."},
      {"http://a\x01"
       "b",
       2, "The link contains control characters."},
      {"C:\\Users\\file.xlsx", 2,
       "Links of type \"c:\" aren't opened. Only http, https and mailto links are allowed."},
      {"Sheet2!A1", 0, "Sheet2!A1"},
      {"A1:B3", 0, "A1:B3"},
      {"'My Sheet'!$A$1:B2", 0, "'My Sheet'!$A$1:B2"},
      {"Book.xlsx", 0, "Book.xlsx"},
  };
  for (const auto& c : cases) {
    const auto r = classify(c.text);
    // Must be an ASSERT: std::get below throws when the variant holds another alternative.
    ASSERT_EQ(static_cast<int>(r.index()), c.kind) << c.text;
    const std::string got = c.kind == 0   ? std::get<Internal>(r).target
                            : c.kind == 1 ? std::get<Web>(r).url
                                          : std::get<Refused>(r).message;
    EXPECT_EQ(got, c.detail) << c.text;
  }
}
