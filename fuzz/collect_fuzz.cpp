// Fuzzes the collection of one issue workbook: the bytes are opened as the one
// chosen workbook (either format, picked by content), and the whole stage runs
// into a contents workbook kept in memory. Any outcome but a crash is fine: a
// stage error, rows in the log, rows written.
//
// Before the first input, a workbook of the sample archive is collected the
// same way and must give rows: a target whose texts do not match the files'
// (a sheet name in another code page) would otherwise fuzz nothing but the
// "no such sheet" path.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "collect/collect_data.h"
#include "session/session.h"
#include "spreadsheet/engine.h"
#include "workbook/layout.h"

namespace {

using namespace ogl;

// A contents workbook that is never written to disk.
class MemoryBook : public sheet::Book {
public:
    void save_with(const std::function<void()>&) override {}
};

// Opens the fuzzer's bytes as whatever file the stage asks for.
class BytesApp : public wb::Application {
public:
    explicit BytesApp(std::string bytes) : bytes_(std::move(bytes)) {}
    std::shared_ptr<wb::Workbook> open(const std::filesystem::path& path) override {
        return sheet::load_book(path, bytes_);
    }
    void close(const std::shared_ptr<wb::Workbook>&) override {}

private:
    std::string bytes_;
};

class OneFileUi : public NullUi {
public:
    std::vector<std::filesystem::path> choose_files(const std::filesystem::path&, bool) override {
        return {"/issues/fuzz.xls"};
    }
    bool ask_yes_no(const std::string&, const std::string&) override { return interpolate; }
    bool interpolate = false;
};

// Collects `bytes` as the one issue workbook; the rows of "Содержание"
// afterwards (the header included), or -1 when the stage stopped.
int collect(std::string bytes, bool interpolate) {
    OneFileUi ui;
    ui.interpolate = interpolate;
    Session session(ui);
    session.app_folder = "/archive";
    session.excel_app = std::make_unique<BytesApp>(std::move(bytes));
    auto book = std::make_shared<MemoryBook>();
    for (const char* name : {layout::kContents, layout::kAuthors, layout::kRubriks, layout::kAuthorsSummary,
                             layout::kRubriksSummary, layout::kTriplets, layout::kRubriksTypes, layout::kSinonims,
                             layout::kCompositeRubriks, layout::kRubriksGroups})
        book->add_sheet(name);
    book->find_sheet(layout::kContents)->set_value(1, 1, wb::Value::text("header"));
    session.content_book = book;
    try {
        btn_Collect_DataClick(session);
    } catch (const StageError&) {
        return -1;
    }
    return book->worksheet(layout::kContents).used_range().row_count();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* seed = OGL_SOURCE_DIR "/examples/archive/issues/1995_05.xls";
    std::ifstream in(seed, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int rows = collect(bytes, false);
    if (rows < 2) {
        std::fprintf(stderr, "fuzz_collect: the seed %s collects no rows (%d)\n", seed, rows);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the mode; the file is all of it.
    collect(std::string(reinterpret_cast<const char*>(data), size), (data[0] & 1) != 0);
    return 0;
}
