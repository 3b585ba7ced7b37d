#include "collect/normalize.h"

#include <gtest/gtest.h>

namespace ogl {
namespace {

struct Case {
    const char* in;
    const char* out;
};

TEST(CleanText, SpacingPunctuationAndTrim) {
    const Case cases[] = {
        {"Иванов ,Петров", "Иванов, Петров"},
        {"Иванов, Петров", "Иванов, Петров"},
        {"Химия|Физика", "Химия | Физика"},
        {"Химия | Физика", "Химия | Физика"},
        {"1,5", "1, 5"},
        {"Конец...", "Конец\x85"},
        {"т.е.", "т. е."},
        {"a..b", "a. b"},
        {"А.-Б", "А.-Б"},
        {"Глава 1. - Введение", "Глава 1. - Введение"},
        {"а\x96\x96б", "а\x97б"},
        {"а\x96б", "а\x96б"},
        {"а   б", "а б"},
        {"а     б", "а  б"},
        {" \t\r\nтекст \n\t ", "текст"},
        {"строка\nдругая", "строка\nдругая"},
        {"", ""},
        {"   ", ""},
        // ", ," and ". ." left by the earlier steps collapse.
        {"а,,б", "а, б"},
        {"а . .б", "а. б"},
    };
    for (const Case& c : cases) EXPECT_EQ(Clean_Text(c.in), c.out) << "input: " << c.in;
}

TEST(PadNumber, OneCharacterGetsALeadingZero) {
    const Case cases[] = {{"5", "05"}, {"05", "05"}, {"12", "12"}, {"", ""}, {"x", "0x"}, {"123", "123"}};
    for (const Case& c : cases) EXPECT_EQ(Pad_Number(c.in), c.out) << "input: " << c.in;
}

TEST(NormalizeInteger, PlainDecimalOrUnchanged) {
    const Case cases[] = {
        {"007", "7"},   {"+5", "5"},       {"-03", "-3"},         {"200", "200"},         {"12a", "12a"},
        {"", ""},       {" 5", " 5"},      {"+", "+"},            {"2147483647", "2147483647"},
        {"-2147483648", "-2147483648"},    {"2147483648", "2147483648"},  // outside 32 bits: kept
        {"00000000000000000012", "12"},
    };
    for (const Case& c : cases) EXPECT_EQ(Normalize_Integer(c.in), c.out) << "input: " << c.in;
}

}  // namespace
}  // namespace ogl
