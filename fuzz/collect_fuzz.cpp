// Fuzzes the collection of one issue workbook: the bytes are opened as the one
// chosen workbook (either format, picked by content), and the whole stage runs
// into a contents workbook kept in memory. Any outcome but a crash is fine: a
// stage error, rows in the log, rows written.
#include <cstddef>
#include <cstdint>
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
    void save() override {}
};

// Opens the fuzzer's bytes as whatever file the stage asks for.
class BytesApp : public wb::Application {
public:
    explicit BytesApp(std::string bytes) : bytes_(std::move(bytes)) {}
    std::shared_ptr<wb::Workbook> open(const std::filesystem::path& path) override {
        return sheet::load_book(path, bytes_);
    }
    void close(const std::shared_ptr<wb::Workbook>&) override {}
    int open_count() const override { return 0; }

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    OneFileUi ui;
    ui.interpolate = (data[0] & 1) != 0;  // the first byte picks the mode; the file is all of it
    Session session(ui);
    session.app_folder = "/archive";
    session.excel_app = std::make_unique<BytesApp>(std::string(reinterpret_cast<const char*>(data), size));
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
    }
    return 0;
}
