/*
 * Runs parse_int under the four IntegerRules sets the stages use, on texts where those rules give
 * different results, comparing each to an expected optional int.
 */
#include <gtest/gtest.h>

#include <optional>

#include "common/integers.h"

using ogl::IntegerRules;
using ogl::parse_int;

// The rules the stages read their numbers by, on the texts where they differ.
TEST(ParseInt, RulesOfTheStages) {
    // Default rules: a leading + or - is read, spaces anywhere are refused, and leading zeros are
    // kept out of the value, so "000000000000001" gives 1 while a 23-digit number is refused.
    const IntegerRules plain{};                                                       // collect
    // With max_digits 9, "999999999" is the largest accepted and "1000000000" is refused even
    // though it fits in int.
    const IntegerRules nine{.sign = true, .leading_spaces = false, .max_digits = 9};  // index, tables
    const IntegerRules row{.sign = false, .leading_spaces = false, .max_digits = 9};  // index, row numbers
    // Leading spaces are read here but trailing ones are not, so "   -7" gives -7, " 7 " is
    // refused, and spaces alone give nothing.
    const IntegerRules cell{.sign = true, .leading_spaces = true, .max_digits = 0};   // pages
    struct Case {
        const char* text;
        IntegerRules rules;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"1995", plain, 1995},
        {"+05", plain, 5},
        {"-12", plain, -12},
        {"", plain, std::nullopt},
        {"-", plain, std::nullopt},
        {" 5", plain, std::nullopt},
        {"5 ", plain, std::nullopt},
        {"2l0", plain, std::nullopt},
        {"1.0", plain, std::nullopt},
        {"2147483647", plain, 2147483647},
        {"-2147483648", plain, -2147483647 - 1},
        {"2147483648", plain, std::nullopt},
        {"000000000000001", plain, 1},
        {"99999999999999999999999", plain, std::nullopt},
        {"999999999", nine, 999999999},
        {"1000000000", nine, std::nullopt},
        {"-123456789", nine, -123456789},
        {"12", row, 12},
        {"+12", row, std::nullopt},
        {"   -7", cell, -7},
        {"   ", cell, std::nullopt},
        {" 7 ", cell, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_int(c.text, c.rules), c.expected) << '"' << c.text << '"';
}
