/*
 * These tests pin down ErrorLog's contract. Entry numbers restart at 1 after clear(), and each
 * entry's journal reads "year, №issue". The on_change callback fires on every Add_Error and on
 * clear(). save() replaces the whole file with Windows-1251 text, with CRLF after each line, and a
 * failed save throws while keeping the entries.
 */
#include "session/error_log.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/lines.h"
#include "temp_folder.h"

namespace ogl {
namespace {

TEST(ErrorLog, NumbersFromOneAgainAfterEveryClear) {
    ErrorLog log;
    int changes = 0;
    log.on_change = [&] { ++changes; };
    log.Add_Error("1995", "05", "12", "первая");
    log.Add_Error("1995", "05", "13", "вторая");
    log.clear();
    log.Add_Error("1992", "05", "", "после очистки");
    // Placeholder dashes are formatted like real values: "----", "--" becomes "----, №--".
    log.Add_Error("----", "--", "---", "без строки");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log.entries()[0].number, "1");
    EXPECT_EQ(log.entries()[0].journal, "1992, №05");
    EXPECT_EQ(log.entries()[1].number, "2");
    EXPECT_EQ(log.entries()[1].journal, "----, №--");
    // Five calls means four Add_Error calls plus one clear().
    EXPECT_EQ(changes, 5);
}

TEST(ErrorLog, SavedFileIsWindows1251WithCrLfAfterEveryLineAndReplacesTheFile) {
    test::TempFolder dir;
    const auto file = dir.path() / "errors.txt";
    // The old content is there to prove that save() replaces the file rather than appending to it.
    write_file_atomic(file, "старое содержимое, которое должно исчезнуть\n");

    ErrorLog log;
    log.Add_Error("1995", "05", "12", "Номер страницы 0, находится вне диапазона 1-200");
    // An empty third field still leaves its separator, which gives ", ," in the saved line.
    log.Add_Error("1992", "05", "", "пустая страница");
    log.save(file);
    const std::string bytes = read_file(file);
    EXPECT_EQ(bytes,
              "1: 1995, №05, 12, Номер страницы 0, находится вне диапазона 1-200\r\n"
              "2: 1992, №05, , пустая страница\r\n");
    // Windows-1251 without a byte-order mark: "№" is one byte, 0xB9.
    EXPECT_EQ(bytes.substr(0, 12),
              "1: 1995, \xb9"
              "05");

    // Saving an empty log writes a zero-byte file; it does not leave the previous text behind.
    log.clear();
    log.save(file);
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST(ErrorLog, AnUnwritableFileIsAnErrorAndTheLogStays) {
    test::TempFolder dir;
    ErrorLog log;
    log.Add_Error("1995", "05", "1", "м");
    // The folder does not exist, so the write must fail.
    EXPECT_THROW(log.save(dir.path() / "нет такой папки" / "errors.txt"), FileWriteError);
    EXPECT_EQ(log.size(), 1u);
}

}  // namespace
}  // namespace ogl
