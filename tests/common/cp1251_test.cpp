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
    // Every character of the BMP gets the same byte from UTF-8 and UTF-16, and
    // a byte that is no '?' stands for that very character.
    for (std::uint32_t code = 0x80; code < 0x10000; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) continue;
        const auto c = static_cast<char32_t>(code);
        std::string utf8;
        cp::append_utf8(utf8, c);
        bool exact8 = false, exact16 = false;
        const std::string from8 = cp::from_utf8(utf8, &exact8);
        const std::string from16 = cp::from_utf16(std::u16string(1, static_cast<char16_t>(c)), &exact16);
        ASSERT_EQ(from8, from16) << std::hex << code;
        ASSERT_EQ(exact8, exact16) << std::hex << code;
        if (exact8) {
            ASSERT_EQ(cp::to_utf16(from8), std::u16string(1, static_cast<char16_t>(c))) << std::hex << code;
        }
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
