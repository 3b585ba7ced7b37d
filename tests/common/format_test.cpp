/*
 * Checks Format and append_format. Plain %s and %d take the arguments in turn, %N: picks argument
 * N, and %% gives a single percent sign. Every template that cannot be filled throws FormatError
 * rather than giving undefined output, and append_format leaves its string unchanged when it
 * throws.
 */
#include <gtest/gtest.h>

#include "common/format.h"

using ogl::Format;

TEST(Format, Placeholders) {
    struct Case {
        const char* tmpl;
        std::string expected;
    };
    const Case cases[] = {
        {"%s_%s", "1995_05"},   {"%0:s-%0:s", "1995-1995"}, {"%1:s %0:s", "05 1995"},
        {"%0:s %s", "1995 05"}, {"100%%", "100%"},          {"%s, №%s", "1995, №05"},
    };
    // After %0:s, a plain %s takes argument 1, so "%0:s %s" gives "1995 05".
    for (const auto& c : cases) EXPECT_EQ(Format(c.tmpl, {"1995", "05"}), c.expected) << c.tmpl;
}

TEST(Format, Numbers) {
    // The 0 in "%d_0%d" is literal text, not padding: 5 becomes "05" only through it.
    EXPECT_EQ(Format("%d_0%d", {1995, 5}), "1995_05");
    EXPECT_EQ(Format("%d_%d", {1995, 11}), "1995_11");
    EXPECT_EQ(Format("group_%0:d.png %0:d", {3}), "group_3.png 3");
    EXPECT_EQ(Format("%d", {-12}), "-12");
}

TEST(Format, ErrorsAreThrownNotUndefined) {
    // In order, these fail on: too few arguments, index 2 of two arguments, a string given to %d,
    // a lone trailing %, and the unknown conversion x.
    EXPECT_THROW(Format("%s %s", {"a"}), ogl::FormatError);
    EXPECT_THROW(Format("%2:s", {"a", "b"}), ogl::FormatError);
    EXPECT_THROW(Format("%d", {"a"}), ogl::FormatError);
    EXPECT_THROW(Format("50%", {}), ogl::FormatError);
    EXPECT_THROW(Format("%x", {1}), ogl::FormatError);
}

TEST(Format, AppendKeepsWhatWasThereAndUndoesAFailedTemplate) {
    std::string line = "<li>";
    ogl::append_format(line, "%0:s/%1:s.djvu#%2:d", {"1995", "1995_05", 12});
    EXPECT_EQ(line, "<li>1995/1995_05.djvu#12");
    // A bad template leaves the line as it was, not half filled.
    EXPECT_THROW(ogl::append_format(line, "x%s %s", {"a"}), ogl::FormatError);
    EXPECT_EQ(line, "<li>1995/1995_05.djvu#12");
}
