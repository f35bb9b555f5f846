// The small subset of HTML that chart texts carry (div and br lines, six
// entities, a colour in a tag), read without an HTML parser. Texts are measured
// and matched character for character, so the results are exact.
// It stands with the text measuring, which measures rich text line by line,
// below every stage that sizes a title or a text box.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plv_pptx_engine::seed {

// Plain text: tags removed (each closing ">" leaves a space), &nbsp; &lt; &gt;
// &quot; &#39; &amp; decoded in that order, white space collapsed to single
// spaces and trimmed.
std::string plain_text(std::string_view text);

// The non-empty plain lines: the text is cut before every "<div", "</div" and
// "<br" (any case, any attributes); empty when nothing is visible.
std::vector<std::string> html_lines(std::string_view text);

// The first colour set inside a tag ("color:" style or "color=" attribute,
// not background-color or bgcolor), lower case and trimmed.
std::optional<std::string> html_colour(std::string_view text);

// The family named by the first face attribute of a rich text: what follows
// the first `face="` up to the next double quote (to the end of the text when
// none follows). Nothing when the text has no face attribute. Case-sensitive.
std::optional<std::string> face_attribute(std::string_view text);

}  // namespace plv_pptx_engine::seed
