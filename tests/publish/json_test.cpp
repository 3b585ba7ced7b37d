// The protocol's JSON: what the browser sends read into a tree, anything else
// refused; texts quoted for commands.
#include <gtest/gtest.h>

#include "publish/json.h"

namespace ogl {
namespace {

using publish::JsonValue;

TEST(Json, ReadsMessagesAndRefusesWhatIsNoJson) {
    JsonValue v;
    ASSERT_TRUE(publish::parse_json(
        R"( {"id":12,"result":{"data":"QUJD","eof":true,"n":-1.5e3,"list":[1,"a",null,false]},"sessionId":"S"} )", v));
    EXPECT_EQ(v.get("id")->type, JsonValue::Type::Number);
    EXPECT_EQ(v.get("id")->text, "12");
    EXPECT_EQ(v.string_of("sessionId"), "S");
    const JsonValue* result = v.get("result");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->string_of("data"), "QUJD");
    EXPECT_TRUE(result->flag_of("eof"));
    EXPECT_EQ(result->get("n")->text, "-1.5e3");
    ASSERT_EQ(result->get("list")->items.size(), 4u);
    EXPECT_EQ(result->get("list")->items[2].type, JsonValue::Type::Null);
    EXPECT_EQ(v.get("missing"), nullptr);
    EXPECT_EQ(v.string_of("id"), "");  // a number is no text

    struct Case {
        const char* json;
        const char* text;  // the string's value, UTF-8
    };
    const Case strings[] = {
        {R"("a\"b\\c\/d\n")", "a\"b\\c/d\n"},
        {R"("\u0416\u00e9")", "\xD0\x96\xC3\xA9"},  // Ж, é
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},  // a pair: one character
        {R"("\ud83dx")", "\xEF\xBF\xBDx"},          // a lone half
        {R"("\ud83d\u0041")",
         "\xEF\xBF\xBD"
         "A"},  // a half, then a character of its own
    };
    for (const Case& c : strings) {
        ASSERT_TRUE(publish::parse_json(c.json, v)) << c.json;
        EXPECT_EQ(v.text, c.text) << c.json;
    }

    for (const char* bad : {"", "not json", "{", R"({"a":1,})", R"({"a" 1})", "[1 2]", R"("open)", R"("\x")",
                            R"("\u12")", "tru", "-", "{} {}", "01x"}) {
        EXPECT_FALSE(publish::parse_json(bad, v)) << bad;
    }
    EXPECT_FALSE(publish::parse_json(std::string(100, '[') + std::string(100, ']'), v));  // too deep
    EXPECT_TRUE(publish::parse_json(std::string(30, '[') + std::string(30, ']'), v));

    EXPECT_EQ(publish::json_string("file:///a \"b\"\\\n"), R"("file:///a \"b\"\\\u000a")");
}

}  // namespace
}  // namespace ogl
