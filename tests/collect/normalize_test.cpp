/*
 * Checks the text normalizers Clean_Text, Pad_Number and Normalize_Integer against tables of
 * inputs and expected outputs. Clean_Text is also compared with clean_plainly, a reference that
 * applies a fixed list of replacements one after another and then trims. That comparison runs over
 * every short text built from the bytes the replacements react to, so Clean_Text must follow that
 * exact step order.
 */
#include "collect/normalize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

namespace ogl {
namespace {

struct Case {
    const char* in;
    const char* out;
};

TEST(CleanText, SpacingPunctuationAndTrim) {
    // The double-space cases show the replacements are not repeated until nothing changes. Five
    // spaces shrink only to two: the first pass leaves three spaces and the second leaves two,
    // which matches the expected "а  б".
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

// The cleaning written plainly: each replacement over the whole text in
// turn, then the trim.
std::string clean_plainly(std::string s) {
    // Order matters because later steps clean up what earlier ones produce. For "а,,б", "," -> ",
    // " first gives "а, , б", and then ", ," -> "," turns it into "а, б".
    const std::pair<std::string, std::string> steps[] = {
        {"  ", " "}, {"...", "\x85"}, {"|", " | "},         {" ,", ","}, {" .", "."},  {",", ", "},
        {".", ". "}, {". -", ".-"},   {"\x96\x96", "\x97"}, {"  ", " "}, {", ,", ","}, {". .", "."},
    };
    // The search resumes at at + to.size(), just past the inserted text. This keeps "," -> ", "
    // from matching its own output forever, and it means text created by a replacement is not
    // scanned again within the same step.
    for (const auto& [from, to] : steps)
        for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
    // Bytes 0–32 count as trimmable, so spaces, tabs, CR and LF go from both ends. The cast to
    // unsigned char keeps bytes above 127, such as UTF-8 letters.
    const auto keep = [](char c) { return static_cast<unsigned char>(c) > 32; };
    const auto first = std::find_if(s.begin(), s.end(), keep);
    const auto last = std::find_if(s.rbegin(), s.rend(), keep).base();
    // When every byte is trimmable, first is not before last. For example, "   " gives "".
    return first < last ? std::string(first, last) : std::string();
}

// The alphabet has 7 bytes, so texts of length 0 to 6 make 1+7+49+343+2401+16807+117649 = 137257
// comparisons.
TEST(CleanText, SameAsEachReplacementInTurnOnEveryShortText) {
    // Every text of up to six characters from the bytes the replacements
    // look at, so that the pairs one replacement leaves for a later one occur.
    const std::string alphabet = " .,|-a\x96";
    std::string text;
    std::function<void()> grow = [&] {
        ASSERT_EQ(Clean_Text(text), clean_plainly(text)) << "input: \"" << text << "\"";
        if (text.size() == 6) return;
        for (char c : alphabet) {
            text.push_back(c);
            grow();
            text.pop_back();
            if (HasFatalFailure()) return;
        }
    };
    grow();
}

TEST(PadNumber, OneCharacterGetsALeadingZero) {
    // Only a one-character input gets a "0" in front, whatever the character is, so "x" becomes
    // "0x". Empty input and longer inputs come back unchanged.
    const Case cases[] = {{"5", "05"}, {"05", "05"}, {"12", "12"}, {"", ""}, {"x", "0x"}, {"123", "123"}};
    for (const Case& c : cases) EXPECT_EQ(Pad_Number(c.in), c.out) << "input: " << c.in;
}

TEST(NormalizeInteger, PlainDecimalOrUnchanged) {
    // A leading "+" and leading zeros are dropped. Text with a space, a letter, a lone sign, or a
    // value outside the 32-bit signed range is returned as given. The range is judged on the
    // value, not on the digit count, so twenty digits that mean 12 become "12".
    const Case cases[] = {
        {"007", "7"},
        {"+5", "5"},
        {"-03", "-3"},
        {"200", "200"},
        {"12a", "12a"},
        {"", ""},
        {" 5", " 5"},
        {"+", "+"},
        {"2147483647", "2147483647"},
        {"-2147483648", "-2147483648"},
        {"2147483648", "2147483648"},  // outside 32 bits: kept
        {"00000000000000000012", "12"},
    };
    for (const Case& c : cases) EXPECT_EQ(Normalize_Integer(c.in), c.out) << "input: " << c.in;
}

}  // namespace
}  // namespace ogl
