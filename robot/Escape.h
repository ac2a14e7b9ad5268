// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// The one escaping of text for HTML and the one for JSON that every page and answer of the
// robot uses. Both take any bytes: well-formed UTF-8 is kept, and every byte that is not part
// of it becomes U+FFFD, so that the output is well-formed UTF-8 whatever a log carries.

// Text for HTML element content and double- or single-quoted attribute values: & < > " ' are
// written as character references; control characters other than TAB and LF (NUL, CR, ESC,
// DEL, the C1 controls) become U+FFFD.
std::string HtmlEscape(std::string_view text);
void AppendHtml(std::string &out, std::string_view text);

// Text for the inside of a JSON string (without the quotes): " and \ escaped, control
// characters written \u00XX, and "<", ">", "&" as \u003c, \u003e, \u0026 so that a JSON answer
// shown as HTML by mistake carries no markup.
std::string JsonEscape(std::string_view text);
void AppendJson(std::string &out, std::string_view text);
// "\"" + JsonEscape(text) + "\"".
std::string JsonString(std::string_view text);
