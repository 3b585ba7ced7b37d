// A book and its file: the stamp of the file as the engine last loaded or
// saved it (size, time, a hash of the bytes), saving guarded by it, and
// taking up a file another program changed.
#include "spreadsheet/file_stamp.h"

#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <memory>

#include "common/cp1251.h"
#include "common/lines.h"
#include "common/os_error.h"
#include "spreadsheet/engine.h"
#include "spreadsheet/xls/xls.h"
#include "spreadsheet/xlsx/xlsx.h"

namespace ogl::sheet {

std::uint64_t hash_bytes(std::string_view bytes) {
    // FNV-1a over eight bytes at a time, the last few as one more word (the
    // last eight bytes of the text, or the bytes of a shorter one): a
    // workbook of megabytes is hashed at every open and save, and every text
    // of a sheet when it is saved. The length goes in first, so that texts
    // that differ only by trailing zero bytes differ.
    constexpr std::uint64_t kPrime = 1099511628211ull;
    const char* p = bytes.data();
    const std::size_t n = bytes.size();
    std::uint64_t h = 1469598103934665603ull ^ n;
    auto mix = [&](std::uint64_t word) {
        h ^= word;
        h *= kPrime;
        h ^= h >> 29;
    };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        mix(word);
    }
    if (i < n) {
        std::uint64_t word = 0;
        if (n >= 8)
            std::memcpy(&word, p + n - 8, 8);
        else
            for (std::size_t k = 0; k < n; ++k) word |= std::uint64_t{static_cast<unsigned char>(p[k])} << (8 * k);
        mix(word);
    }
    return h;
}

Book::FileStamp stamp_of(const std::filesystem::path& path, std::uint64_t hash) {
    Book::FileStamp st;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return st;
    const auto mtime = std::filesystem::last_write_time(path, ec);
    if (ec) return st;
    st.known = true;
    st.size = size;
    st.mtime_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(mtime.time_since_epoch()).count();
    st.hash = hash;
    return st;
}

// Whether the file on disk is no longer what the engine last loaded or saved.
bool changed_on_disk(const std::filesystem::path& path, const Book::FileStamp& st) {
    if (!st.known) return false;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return true;
    const auto now = stamp_of(path, 0);
    if (now.known && now.size == st.size && now.mtime_ns == st.mtime_ns) return false;
    try {
        return hash_bytes(read_file(path)) != st.hash;
    } catch (const std::exception&) {
        return true;
    }
}

std::string Book::to_bytes() const { return format_ == FileFormat::Xls ? xls::save(*this) : xlsx::save(*this); }

void Book::save_as(const std::filesystem::path& path, FileFormat format) {
    format_ = format;
    const std::string bytes = to_bytes();
    try {
        write_file_atomic(path, bytes, Sync::Yes);
    } catch (const FileWriteError& e) {
        throw SheetError(e.what());
    }
    path_ = path;
    stamp = stamp_of(path, hash_bytes(bytes));
    modified_ = false;
}

void Book::save_with(const std::function<void()>& before_replace) {
    if (path_.empty()) throw SheetError("У книги нет имени файла: сохранить её некуда");
    std::error_code exists_ec;
    // A file another program deleted holds no changes to protect: write it anew.
    const bool exists = std::filesystem::exists(path_, exists_ec);
    auto refuse_if_changed = [&] {
        if (exists && changed_on_disk(path_, stamp))
            throw SheetError("Файл " + cp1251::path_text(path_) +
                             " изменён другой программой после открытия; книга не сохранена, обе версии целы");
    };
    refuse_if_changed();
    if (exists && ::access(path_.c_str(), W_OK) != 0) {
        const int err = errno;
        throw SheetError("Файл " + cp1251::path_text(path_) + " защищён от записи (" + os_error_text(err) +
                         "); книга не сохранена");
    }
    const std::string bytes = to_bytes();
    // A stage run again on unchanged data, or a save with nothing changed,
    // finds the file holding these bytes: it stays as it is, and so does its
    // previous version in .bak.
    if (exists && file_holds(path_, bytes)) {
        modified_ = false;
        return;
    }
    try {
        // The new file and the copy of the old one are both written aside
        // before either replaces anything; the check against another
        // program's save is made again at the last moment.
        write_file_atomic(path_, bytes, Sync::Yes, KeepPrevious{path_.string() + ".bak", [&] {
                                                                    refuse_if_changed();
                                                                    if (before_replace) before_replace();
                                                                }});
    } catch (const FileWriteError& e) {
        throw SheetError(e.what());
    }
    stamp = stamp_of(path_, hash_bytes(bytes));
    modified_ = false;
}

bool Book::refresh() {
    if (modified_ || path_.empty() || !changed_on_disk(path_, stamp)) return false;
    // The book reads its own file here: it names the file, as a caller of
    // open_book does.
    try {
        reload_from_disk();
    } catch (const SheetError& e) {
        throw SheetError(cp1251::path_text(path_) + ": " + e.what());
    }
    return true;
}

void Book::reload_from_disk() {
    std::unique_ptr<Book> fresh = open_book(path_);
    // The stages hold references to worksheets: a sheet that is still there
    // keeps its object and takes the new content; sheets keep a pointer to
    // their book, so moved ones are re-pointed.
    std::vector<std::unique_ptr<Sheet>> old = std::move(sheets_);
    sheets_.clear();
    for (auto& s : fresh->sheets_) {
        std::unique_ptr<Sheet> target;
        for (auto& o : old)
            if (o && o->utf8_name() == s->utf8_name()) target = std::move(o);
        if (!target) target = std::make_unique<Sheet>(this, s->name());
        *target = std::move(*s);
        target->set_book(this);
        sheets_.push_back(std::move(target));
    }
    // Sheets gone from the file stay alive (unlisted) so no reference dangles.
    for (auto& o : old)
        if (o) retired_.push_back(std::move(o));
    names_ = std::move(fresh->names_);
    format_ = fresh->format_;
    format_state = std::move(fresh->format_state);
    stamp = fresh->stamp;
    modified_ = false;
}

}  // namespace ogl::sheet
