// How the JSON document and the drawing write text: each escape, and the
// characters on either side of it that are written as they are.

#include <gtest/gtest.h>

#include <string>

#include "decode/text_forms.hpp"
#include "io/byte_sink.hpp"

namespace {

std::string as_json(const std::string& text) {
    std::string out;
    byte_sink w;
    open_sink(w, &out);
    put_json_string(w, text);
    flush_sink(w);
    return out;
}

TEST(text_forms, json_escapes_and_their_neighbours) {
    const struct {
        const char* name;
        std::string text;
        std::string json; // between the quotes
    } cases[] = {
        {"quote", "a\"b", "a\\\"b"},
        {"backslash", "a\\b", "a\\\\b"},
        {"slash and hash, as they are", "a/#b", "a/#b"},
        {"line feed", "\n", "\\n"},
        {"carriage return", "\r", "\\r"},
        {"tab", "\t", "\\t"},
        {"backspace", "\b", "\\b"},
        {"form feed", "\f", "\\f"},
        {"vertical tab, between them", "\v", "\\u000b"},
        {"NUL", std::string(1, '\0'), "\\u0000"},
        {"unit separator, the last control", "\x1f", "\\u001f"},
        {"blank, the first character as it is", " ", " "},
        {"tilde, the last before DEL", "~", "~"},
        {"DEL", "\x7f", "\\u007f"},
        {"U+0080, the first C1 control", "\xc2\x80", "\\u0080"},
        {"U+009F, the last", "\xc2\x9f", "\\u009f"},
        {"U+00A0, after them", "\xc2\xa0", "\xc2\xa0"},
        {"U+061B, before ALM", "\xd8\x9b", "\xd8\x9b"},
        {"ALM, U+061C", "\xd8\x9c", "\\u061c"},
        {"U+200D, before LRM", "\xe2\x80\x8d", "\xe2\x80\x8d"},
        {"LRM, U+200E", "\xe2\x80\x8e", "\\u200e"},
        {"RLM, U+200F", "\xe2\x80\x8f", "\\u200f"},
        {"U+2010, after RLM", "\xe2\x80\x90", "\xe2\x80\x90"},
        {"U+2029, before LRE", "\xe2\x80\xa9", "\xe2\x80\xa9"},
        {"LRE, U+202A", "\xe2\x80\xaa", "\\u202a"},
        {"RLO, U+202E", "\xe2\x80\xae", "\\u202e"},
        {"U+202F, after RLO", "\xe2\x80\xaf", "\xe2\x80\xaf"},
        {"U+2065, before LRI", "\xe2\x81\xa5", "\xe2\x81\xa5"},
        {"LRI, U+2066", "\xe2\x81\xa6", "\\u2066"},
        {"PDI, U+2069", "\xe2\x81\xa9", "\\u2069"},
        {"U+206A, after PDI", "\xe2\x81\xaa", "\xe2\x81\xaa"},
        {"a byte that is not UTF-8",
         "a\xff"
         "b",
         "a\xef\xbf\xbd"
         "b"},
        {"a sequence cut short", "\xe2\x80", "\xef\xbf\xbd\xef\xbf\xbd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(as_json(c.text), "\"" + c.json + "\"");
    }
}

TEST(text_forms, xml_escapes_and_their_neighbours) {
    const struct {
        const char* name;
        std::string text;
        std::string xml;
    } cases[] = {
        {"markup", "<a & 'b' \"c\">", "&lt;a &amp; &apos;b&apos; &quot;c&quot;&gt;"},
        {"what is no markup, as it is", "=;#/", "=;#/"},
        {"ESC, shown as the text shows it", "\x1b[2J", "\\x1b[2J"},
        {"NUL", std::string(1, '\0'), "\\x00"},
        {"DEL", "\x7f", "\\x7f"},
        {"tilde, before DEL", "~", "~"},
        {"CSI, U+009B", "\xc2\x9b", "\\xc2\\x9b"},
        {"U+00A0, after the C1 controls", "\xc2\xa0", "\xc2\xa0"},
        {"RLO, U+202E", "\xe2\x80\xae", "\\xe2\\x80\\xae"},
        {"U+202F, after it", "\xe2\x80\xaf", "\xe2\x80\xaf"},
        {"LRI, U+2066", "\xe2\x81\xa6", "\\xe2\\x81\\xa6"},
        {"U+FFFE, which XML cannot hold", "\xef\xbf\xbe", "\xef\xbf\xbd"},
        {"U+FFFD, which it can", "\xef\xbf\xbd", "\xef\xbf\xbd"},
        {"a byte that is not UTF-8",
         "a\xff"
         "b",
         "a\xef\xbf\xbd"
         "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xml_text(c.text), c.xml);
    }
}

} // namespace
