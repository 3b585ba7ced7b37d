#include <gtest/gtest.h>

#include <filesystem>

#include "common/collate.h"
#include "common/cp1251.h"
#include "common/lines.h"
#include "temp_folder.h"

namespace cp = ogl::cp1251;

namespace {
// UTF-8 bytes of a u8 literal (narrow literals in this program are Windows-1251).
std::string u8s(const char8_t* s) { return std::string(reinterpret_cast<const char*>(s)); }
}  // namespace

TEST(Cp1251, NarrowLiteralsAreWindows1251) { EXPECT_EQ(std::string("Ая№"), std::string("\xC0\xFF\xB9")); }

TEST(Cp1251, Conversions) {
    struct Case {
        std::string utf8;
        std::string cp1251;
        bool exact;  // no character became '?'
    };
    const Case cases[] = {
        {u8s(u8"Ёлка «ПЕТРОВ» — №5 ё"), "Ёлка «ПЕТРОВ» — №5 ё", true},
        {u8s(u8"plain?"), "plain?", true},                           // a question mark of its own
        {u8s(u8"日本"), "??", false},                                // outside the code page
        {u8s(u8"a😀b"), "a?b", false},                                // outside the BMP
        {std::string("\xC3\x28"), "?(", false},                      // malformed UTF-8
        {std::string("a\xC0\x80", 3), std::string("a\0", 2), true},  // an over-long NUL
        {u8s(u8"\u0098"), "?", false},                               // the one byte the code page leaves undefined
    };
    for (const auto& c : cases) {
        bool exact = !c.exact;
        EXPECT_EQ(cp::from_utf8(c.utf8, &exact), c.cp1251) << c.utf8;
        EXPECT_EQ(exact, c.exact) << c.utf8;
    }
    EXPECT_EQ(cp::to_utf8("Ёлка «ПЕТРОВ» — №5 ё"), u8s(u8"Ёлка «ПЕТРОВ» — №5 ё"));
    struct Wide {
        std::u16string utf16;
        std::string cp1251;
        bool exact;
    };
    const Wide wide[] = {
        {u"Щи?", "Щи?", true},
        {u"Щи\u4E00", "Щи?", false},
        {std::u16string(1, char16_t(0xD800)), "?", false},  // a lone half of a pair
        {u"a\U0001F600b", "a?b", false},                    // a pair: one character
        {std::u16string(u"x\0y", 3), std::string("x\0y", 3), true},
    };
    for (const auto& c : wide) {
        bool exact = !c.exact;
        EXPECT_EQ(cp::from_utf16(c.utf16, &exact), c.cp1251) << c.cp1251;
        EXPECT_EQ(exact, c.exact) << c.cp1251;
    }
    EXPECT_EQ(cp::to_utf16("Щи"), u"Щи");
    // Every defined byte survives the round trip through UTF-8 and UTF-16.
    for (int b = 1; b < 256; ++b) {
        if (b == 0x98) continue;
        const std::string s(1, static_cast<char>(b));
        EXPECT_EQ(cp::from_utf8(cp::to_utf8(s)), s) << b;
        EXPECT_EQ(cp::from_utf16(cp::to_utf16(s)), s) << b;
    }
}

TEST(Cp1251, UpperAndClasses) {
    EXPECT_EQ(cp::upper("петров ёж abc Ж1"), "ПЕТРОВ ЁЖ ABC Ж1");
    EXPECT_EQ(cp::lower("ПЕТРОВ ЁЖ"), "петров ёж");
    EXPECT_TRUE(cp::is_cyr_upper(static_cast<unsigned char>('А')));
    EXPECT_TRUE(cp::is_cyr_upper(static_cast<unsigned char>('Я')));
    EXPECT_FALSE(cp::is_cyr_upper(static_cast<unsigned char>('а')));
    EXPECT_TRUE(cp::is_cyr_lower(static_cast<unsigned char>('я')));
    EXPECT_FALSE(cp::is_cyr_upper(static_cast<unsigned char>('Ё')));
}

TEST(Collate, RussianCaseInsensitive) {
    EXPECT_EQ(ogl::collate_compare("физика", "Физика"), 0);
    EXPECT_LT(ogl::collate_compare("Автор", "бета"), 0);
    EXPECT_LT(ogl::collate_compare("ежик", "ёлка"), 0);
    EXPECT_LT(ogl::collate_compare("ёлка", "жук"), 0);
    EXPECT_LT(ogl::collate_compare("Яблоко", "яблоня"), 0);
}

TEST(LineList, WritesCrLfAfterEveryLineAtomically) {
    const ogl::test::TempFolder folder;
    const auto& dir = folder.path();
    const auto file = dir / "out.htm";
    ogl::LineList list;
    list.add("<ul>");
    list.add("Привет");
    list.save(file);
    EXPECT_EQ(ogl::read_file(file), "<ul>\r\n\xCF\xF0\xE8\xE2\xE5\xF2\r\n");
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
    ogl::LineList empty;
    empty.save(file);
    EXPECT_EQ(ogl::read_file(file), "");
    EXPECT_THROW(list.save(dir / "missing" / "x.htm"), ogl::FileWriteError);
    std::filesystem::remove_all(dir);
}
