// The shared-strings part of .xlsx (xlsx/shared_strings.h): its items read
// as the texts they show, and the table a save writes, which keeps a
// package's own items in their places and appends the new texts.
#include <gtest/gtest.h>

#include "common/cp1251.h"
#include "spreadsheet/utf8_text.h"
#include "spreadsheet/xlsx/shared_strings.h"

namespace ogl::sheet::xlsx {
namespace {

const char* const kPart = "xl/sharedStrings.xml";

std::string utf8(const std::string& text) { return test::utf8_with_check(text); }

// A shared-strings part of these items (Windows-1251), as a package has it.
std::string sst(const std::string& items, const std::string& attributes = " count=\"9\" uniqueCount=\"3\"") {
    return utf8(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
        "<x:sst xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"" +
        attributes + ">" + items + "</x:sst>");
}

TEST(XlsxSharedStrings, ItemsReadAsTheTextsTheyShow) {
    struct Case {
        const char* what;
        std::string item;
        std::string text;
    } cases[] = {
        {"a plain text", "<x:si><x:t>Номер</x:t></x:si>", "Номер"},
        {"spaces kept", "<x:si><x:t xml:space=\"preserve\"> два </x:t></x:si>", " два "},
        {"rich-text runs joined", "<x:si><x:r><x:t>Вы</x:t></x:r><x:r><x:rPr/><x:t>пуск</x:t></x:r></x:si>", "Выпуск"},
        {"phonetic runs left out", "<x:si><x:t>A</x:t><x:rPh sb=\"0\" eb=\"1\"><x:t>a</x:t></x:rPh></x:si>", "A"},
        {"escapes of characters XML cannot carry", "<x:si><x:t>a_x000D_b</x:t></x:si>", "a\rb"},
        {"an item of the older spelling", "<x:sstItem><x:t>old</x:t></x:sstItem>", "old"},
        {"an empty item", "<x:si/>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Cell> cells = read_shared_strings(sst(c.item), kPart);
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(cells[0].utf8_text(), utf8(c.text));
    }
    EXPECT_THROW(read_shared_strings("<sst><si>", kPart), SheetError);
}

TEST(XlsxSharedStrings, ASaveKeepsThePackagesItemsInTheirPlaces) {
    StringTable table;
    table.keep(sst("<x:si><x:t>первый</x:t></x:si><x:si><x:r><x:t>вто</x:t></x:r><x:r><x:t>рой</x:t></x:r></x:si>"
                   "<x:si><x:t>{check}</x:t></x:si>"),
               kPart);
    struct Case {
        const char* what;
        Cell cell;
        int place;
    } cases[] = {
        {"a text the package has", Cell::text(utf8("второй")), 1},
        {"a text beyond Windows-1251 the package has", ExactText::from_utf8(utf8("{check}")).cell(), 2},
        {"a new text", Cell::text(utf8(" новый")), 3},
        {"the new text again", Cell::text(utf8(" новый")), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(table.index_of(c.cell), c.place);
    }
    // The package's items as they were, the new one after them; the count of
    // references, which the table no longer knows, goes.
    EXPECT_EQ(table.xml(),
              sst("<x:si><x:t>первый</x:t></x:si><x:si><x:r><x:t>вто</x:t></x:r><x:r><x:t>рой</x:t></x:r></x:si>"
                  "<x:si><x:t>{check}</x:t></x:si><x:si><x:t xml:space=\"preserve\"> новый</x:t></x:si>",
                  " uniqueCount=\"4\""));
}

TEST(XlsxSharedStrings, ANewTableCountsItsReferences) {
    StringTable table;
    for (const char* text : {"a", "b", "a"}) table.index_of(Cell::text(std::string_view(text)));
    EXPECT_EQ(table.xml(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
              "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"3\" "
              "uniqueCount=\"2\"><si><t>a</t></si><si><t>b</t></si></sst>");
}

}  // namespace
}  // namespace ogl::sheet::xlsx
