/*
 * Reads and writes zip packages held wholly in memory, through libzip functions looked up at run
 * time from a shared library, and through libdeflate for deflated parts. lz() resolves each libzip
 * function once into a table that every libzip call goes through, and zip_message turns a libzip
 * error into the text that SheetError carries. ZipIn opens a byte string, lists its entry names
 * and reads a part either by one-shot inflation or by streaming through libzip. ZipOut builds a
 * new archive in a buffer source from added bytes and from entries of an open ZipIn. finish()
 * closes that archive and returns its bytes; no part can be added after it.
 */
#include "spreadsheet/xlsx/zip_package.h"

#include <dlfcn.h>
#include <libdeflate.h>
#include <zip.h>

#include <cstdio>

#include "common/cp1251.h"

namespace ogl::sheet::xlsx {

namespace {

// libzip, loaded the first time a package is opened or made: with what it
// brings (libcrypto, libbz2) it costs a program about 4 ms and 4 million
// instructions to load, and most runs read and write only .xls workbooks.
#define OGL_LIBZIP_FUNCTIONS(X) \
    X(zip_close)                \
    X(zip_discard)              \
    X(zip_error_code_zip)       \
    X(zip_error_fini)           \
    X(zip_error_init)           \
    X(zip_error_strerror)       \
    X(zip_fclose)               \
    X(zip_file_add)             \
    X(zip_file_get_error)       \
    X(zip_file_set_dostime)     \
    X(zip_fopen_index)          \
    X(zip_fread)                \
    X(zip_get_error)            \
    X(zip_get_name)             \
    X(zip_get_num_entries)      \
    X(zip_name_locate)          \
    X(zip_open_from_source)     \
    X(zip_set_file_compression) \
    X(zip_source_buffer)        \
    X(zip_source_buffer_create) \
    X(zip_source_close)         \
    X(zip_source_free)          \
    X(zip_source_keep)          \
    X(zip_source_open)          \
    X(zip_source_read)          \
    X(zip_source_seek)          \
    X(zip_source_tell)          \
    X(zip_source_zip)           \
    X(zip_stat_index)           \
    X(zip_stat_init)

// One function pointer per name in OGL_LIBZIP_FUNCTIONS, each typed from the declaration in zip.h,
// so every call through the table is checked against libzip's own signatures.
struct LibZip {
#define OGL_LIBZIP_FIELD(name) decltype(&::name) name = nullptr;
    OGL_LIBZIP_FUNCTIONS(OGL_LIBZIP_FIELD)
#undef OGL_LIBZIP_FIELD
};

// The lambda runs at the first call, and C++ makes that start thread-safe. If it throws, the table
// counts as not made, so the next call tries the load again. The handle is never closed, so the
// pointers stay valid for the life of the program.
const LibZip& lz() {
    static const LibZip table = [] {
        void* handle = ::dlopen(OGL_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            throw SheetError(std::string("не загружается библиотека " OGL_LIBZIP_SONAME) +
                             (why ? ": " + cp1251::from_utf8(why) : std::string()));
        }
        LibZip t;
// Each symbol is looked up by its own name. The first one missing stops the load with an error
// naming it, so a partly filled table is never returned.
#define OGL_LIBZIP_LOAD(name)                                            \
    t.name = reinterpret_cast<decltype(t.name)>(::dlsym(handle, #name)); \
    if (!t.name) throw SheetError("в библиотеке " OGL_LIBZIP_SONAME " нет функции " #name);
        OGL_LIBZIP_FUNCTIONS(OGL_LIBZIP_LOAD)
#undef OGL_LIBZIP_LOAD
        return t;
    }();
    return table;
}

// What went wrong in libzip, in Russian, its own English text after it.
std::string zip_message(zip_error_t* err) {
    const char* text = nullptr;
    switch (lz().zip_error_code_zip(err)) {
        case ZIP_ER_MULTIDISK: text = "многотомные архивы не поддерживаются"; break;
        case ZIP_ER_SEEK: text = "ошибка позиционирования"; break;
        case ZIP_ER_READ: text = "ошибка чтения"; break;
        case ZIP_ER_WRITE: text = "ошибка записи"; break;
        case ZIP_ER_CRC: text = "не сходится контрольная сумма"; break;
        case ZIP_ER_NOENT: text = "нет такой части"; break;
        case ZIP_ER_ZLIB: text = "ошибка распаковки"; break;
        case ZIP_ER_MEMORY: text = "не хватает памяти"; break;
        case ZIP_ER_COMPNOTSUPP: text = "способ сжатия не поддерживается"; break;
        case ZIP_ER_EOF: text = "архив обрывается раньше конца"; break;
        case ZIP_ER_INVAL: text = "недопустимые данные"; break;
        case ZIP_ER_NOZIP: text = "это не архив zip"; break;
        case ZIP_ER_INTERNAL: text = "внутренняя ошибка"; break;
        case ZIP_ER_INCONS: text = "архив противоречив"; break;
        case ZIP_ER_ENCRNOTSUPP: text = "способ шифрования не поддерживается"; break;
        case ZIP_ER_NOPASSWD: text = "архив зашифрован"; break;
        case ZIP_ER_WRONGPASSWD: text = "неверный пароль"; break;
        case ZIP_ER_OPNOTSUPP: text = "действие не поддерживается"; break;
        case ZIP_ER_COMPRESSED_DATA: text = "сжатые данные повреждены"; break;
        default: text = "ошибка библиотеки libzip"; break;
    }
    // Codes not listed fall to the generic text. When libzip gives its own text, that text is
    // added in parentheses after the Russian one.
    std::string out = text;
    if (const char* own = lz().zip_error_strerror(err)) {
        out += " (libzip: ";
        out += own;
        out += ")";
    }
    return out;
}

}  // namespace

// bytes_ is kept as a member because the buffer source reads the string's storage instead of
// taking it over (its free flag is 0). The bytes must therefore outlive za_.
ZipIn::ZipIn(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {
    zip_error_t err;
    lz().zip_error_init(&err);
    zip_source_t* src = lz().zip_source_buffer_create(bytes_->data(), bytes_->size(), 0, &err);
    if (!src) {
        const std::string msg = zip_message(&err);
        lz().zip_error_fini(&err);
        throw SheetError("архив zip не читается: " + msg);
    }
    za_ = lz().zip_open_from_source(src, ZIP_RDONLY, &err);
    if (!za_) {
        // A failed open leaves the source with the caller, so it is freed here. After a successful
        // open the archive owns it, and zip_discard releases both.
        lz().zip_source_free(src);
        const std::string msg = zip_message(&err);
        lz().zip_error_fini(&err);
        throw SheetError("архив zip повреждён: " + msg);
    }
    lz().zip_error_fini(&err);
    const zip_int64_t n = lz().zip_get_num_entries(za_, 0);
    // A negative count, or more than kMaxEntries entries, rejects the package before any name is
    // stored.
    if (n < 0 || n > kMaxEntries) {
        lz().zip_discard(za_);
        za_ = nullptr;
        throw SheetError("архив zip повреждён: слишком много частей");
    }
    names_.reserve(static_cast<std::size_t>(n));
    for (zip_int64_t i = 0; i < n; ++i) {
        // Names are taken as raw bytes, with "" for an entry libzip gives no name, so position i
        // in names_ is always entry i; read(index) relies on this.
        const char* name = lz().zip_get_name(za_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        names_.push_back(name ? name : "");
    }
}

ZipIn::~ZipIn() {
    if (za_) lz().zip_discard(za_);
}

std::int64_t ZipIn::find(const std::string& name) const {
    // Of two entries of one name, the later one counts (as for the readers
    // that keep the last entry of a name).
    for (std::size_t i = names_.size(); i-- > 0;)
        if (names_[i] == name) return static_cast<std::int64_t>(i);
    // This runs only when no exact match exists, and it ignores case. With only "XL/workbook.xml"
    // stored, find("xl/workbook.xml") gets its index from libzip.
    const zip_int64_t i = lz().zip_name_locate(za_, name.c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_RAW);
    return i < 0 ? -1 : i;
}

std::string ZipIn::read(const std::string& name) const {
    const std::int64_t i = find(name);
    if (i < 0) throw SheetError("нет части " + name);
    return read(i);
}

std::string ZipIn::read(std::int64_t index) const {
    // at() bounds the index first, so an index outside the package throws std::out_of_range before
    // reaching libzip. A negative index casts to a huge value and is caught the same way.
    const std::string& name = names_.at(static_cast<std::size_t>(index));
    zip_stat_t st;
    lz().zip_stat_init(&st);
    if (lz().zip_stat_index(za_, static_cast<zip_uint64_t>(index), 0, &st) != 0)
        throw SheetError("часть " + name + " повреждена");
    // This tests only the size the directory states; the streaming loop below checks again as
    // bytes arrive.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > kMaxPartSize) throw SheetError("часть " + name + " слишком велика");
    // The one-shot path needs all of these known: every size, the CRC and both methods. It also
    // needs plain deflate, no encryption, and a stated size deflate could reach. With comp_size
    // 100, a size of 103200 gives 100 and passes, while 104232 gives 101 and goes to streaming.
    const bool whole =
        (st.valid &
         (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD)) ==
            (ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD) &&
        st.comp_method == ZIP_CM_DEFLATE && st.encryption_method == ZIP_EM_NONE && st.comp_size <= kMaxPartSize &&
        st.size / 1032 <= st.comp_size;
    if (whole) return inflate_whole(index, st.comp_size, st.size, st.crc);
    // Stored, encrypted or otherwise unlisted parts are read here by libzip in 64 KiB chunks.
    zip_file_t* f = lz().zip_fopen_index(za_, static_cast<zip_uint64_t>(index), 0);
    if (!f) throw SheetError("часть " + name + " не читается: " + zip_message(lz().zip_get_error(za_)));
    std::string out;
    // Reserving by the stated size is only a hint; the loop appends whatever libzip yields.
    if (st.valid & ZIP_STAT_SIZE) out.reserve(static_cast<std::size_t>(st.size));
    char buf[65536];
    while (true) {
        const zip_int64_t n = lz().zip_fread(f, buf, sizeof buf);
        // On error the file is closed before throwing, so the handle is not left open. A return of
        // 0 marks the end of the part.
        if (n < 0) {
            const std::string msg = zip_message(lz().zip_file_get_error(f));
            lz().zip_fclose(f);
            throw SheetError("часть " + name + " повреждена: " + msg);
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        // The bound is tested after each chunk, so a part whose directory size is false is stopped
        // at most one chunk past kMaxPartSize.
        if (out.size() > kMaxPartSize) {
            lz().zip_fclose(f);
            throw SheetError("часть " + name + " слишком велика");
        }
    }
    lz().zip_fclose(f);
    return out;
}

// A deflated part whose sizes and checksum the directory states is read as
// its compressed bytes and inflated in one call into a buffer of its stated
// size: libdeflate does this in about half the work of zlib's streaming
// inflate, and checks the CRC as fast. A part that inflates to any other size
// or to another checksum is damaged, as libzip would say. (Deflate packs at
// most 1032 bytes into one, so a part that claims more is left to the
// streaming path, which finds the fault without a buffer of the claimed size.)
std::string ZipIn::inflate_whole(std::int64_t index, std::uint64_t packed_size, std::uint64_t size,
                                 std::uint32_t crc) const {
    const std::string& name = names_.at(static_cast<std::size_t>(index));
    // ZIP_FL_COMPRESSED makes libzip hand over the stored deflate stream as it is. Inflating and
    // the CRC check are then done below, not by libzip.
    zip_file_t* f = lz().zip_fopen_index(za_, static_cast<zip_uint64_t>(index), ZIP_FL_COMPRESSED);
    if (!f) throw SheetError("часть " + name + " не читается: " + zip_message(lz().zip_get_error(za_)));
    // The caller's test keeps packed_size at most kMaxPartSize, so this buffer is bounded too.
    std::string packed(static_cast<std::size_t>(packed_size), '\0');
    std::size_t got = 0;
    while (got < packed.size()) {
        const zip_int64_t n = lz().zip_fread(f, packed.data() + got, packed.size() - got);
        if (n < 0) {
            const std::string msg = zip_message(lz().zip_file_get_error(f));
            lz().zip_fclose(f);
            throw SheetError("часть " + name + " повреждена: " + msg);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    lz().zip_fclose(f);
    // A short read means the archive ends before the part's stated compressed size.
    if (got != packed.size()) throw SheetError("часть " + name + " повреждена: архив обрывается раньше конца");

    struct Decompressor {
        libdeflate_decompressor* d = libdeflate_alloc_decompressor();
        ~Decompressor() { libdeflate_free_decompressor(d); }
    };
    // Each thread gets one decompressor, made at its first one-shot read and freed when the thread
    // ends. If allocation fails, d stays null and every call reports it.
    thread_local const Decompressor decompressor;
    if (!decompressor.d) throw SheetError("часть " + name + " не читается: не хватает памяти");
    std::string out(static_cast<std::size_t>(size), '\0');
    std::size_t produced = 0;
    // Because the produced count is asked for, libdeflate accepts output shorter than the buffer.
    // The exact-size test below is what rejects a part that inflates to fewer bytes. A part that
    // inflates to more bytes fails as LIBDEFLATE_INSUFFICIENT_SPACE.
    const libdeflate_result res =
        libdeflate_deflate_decompress(decompressor.d, packed.data(), packed.size(), out.data(), out.size(), &produced);
    if (res != LIBDEFLATE_SUCCESS || produced != out.size())
        throw SheetError("часть " + name + " повреждена: сжатые данные повреждены");
    // A CRC-32 seeded with 0 is the value zip directories store.
    if (libdeflate_crc32(0, out.data(), out.size()) != crc)
        throw SheetError("часть " + name + " повреждена: не сходится контрольная сумма");
    return out;
}

ZipOut::ZipOut() {
    zip_error_t err;
    lz().zip_error_init(&err);
    // An empty growable buffer source. ZIP_TRUNCATE starts the archive with no entries.
    buffer_ = lz().zip_source_buffer_create(nullptr, 0, 0, &err);
    if (!buffer_) {
        lz().zip_error_fini(&err);
        throw SheetError("не могу создать архив zip");
    }
    za_ = lz().zip_open_from_source(buffer_, ZIP_TRUNCATE, &err);
    if (!za_) {
        lz().zip_source_free(buffer_);
        buffer_ = nullptr;
        const std::string msg = zip_message(&err);
        lz().zip_error_fini(&err);
        throw SheetError("не могу создать архив zip: " + msg);
    }
    lz().zip_error_fini(&err);
    // The archive releases its source on close; keep it to read the bytes.
    lz().zip_source_keep(buffer_);
}

// After a successful finish(), za_ is null and only the kept reference to buffer_ remains. If
// finish() was never reached or zip_close failed, the archive is discarded first and the kept
// reference dropped after it.
ZipOut::~ZipOut() {
    if (za_) lz().zip_discard(za_);
    if (buffer_) lz().zip_source_free(buffer_);
}

// Every added part gets the same stamp: a time field of zero, a fixed date field and no flags.
void ZipOut::set_time(std::int64_t index) {
    // A fixed time keeps the package's bytes the same for the same content.
    lz().zip_file_set_dostime(za_, static_cast<zip_uint64_t>(index), 0, (20 << 9) | (1 << 5) | 1, 0);
}

void ZipOut::add(const std::string& name, std::string bytes) {
    // data_ is a deque because push_back never moves the strings already in it. Each buffer source
    // points at its string's storage until zip_close reads it in finish().
    data_.push_back(std::move(bytes));
    const std::string& d = data_.back();
    zip_source_t* src = lz().zip_source_buffer(za_, d.data(), d.size(), 0);
    if (!src) throw SheetError("не могу записать часть " + name + ": " + zip_message(lz().zip_get_error(za_)));
    // The name is marked as UTF-8. zip_file_add takes over src only on success, so src is freed
    // here on failure.
    const zip_int64_t i = lz().zip_file_add(za_, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (i < 0) {
        lz().zip_source_free(src);
        throw SheetError("не могу записать часть " + name + ": " + zip_message(lz().zip_get_error(za_)));
    }
    // Deflate at level 6, applied when finish() writes the archive.
    lz().zip_set_file_compression(za_, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 6);
    set_time(i);
}

void ZipOut::copy(const ZipIn& from, std::int64_t index, const std::string& name) {
    // Start 0 and length -1 select the whole entry. The source reads through from.handle(), so
    // from must stay open until finish() has run.
    zip_source_t* src = lz().zip_source_zip(za_, from.handle(), static_cast<zip_uint64_t>(index), 0, 0, -1);
    if (!src) throw SheetError("не могу скопировать часть " + name + ": " + zip_message(lz().zip_get_error(za_)));
    const zip_int64_t i = lz().zip_file_add(za_, name.c_str(), src, ZIP_FL_ENC_RAW);
    if (i < 0) {
        lz().zip_source_free(src);
        throw SheetError("не могу скопировать часть " + name + ": " + zip_message(lz().zip_get_error(za_)));
    }
}

std::string ZipOut::finish() {
    // zip_close writes every entry into buffer_. On failure za_ stays set, so the destructor
    // discards it.
    if (lz().zip_close(za_) != 0) {
        const std::string msg = zip_message(lz().zip_get_error(za_));
        throw SheetError("не могу записать архив zip: " + msg);
    }
    za_ = nullptr;
    std::string out;
    // The buffer source is reopened for reading: seeking to its end gives the size through tell,
    // and it is then read back from the start in one call. A size of 0 yields an empty string.
    if (lz().zip_source_open(buffer_) != 0) throw SheetError("не могу прочитать созданный архив zip");
    lz().zip_source_seek(buffer_, 0, SEEK_END);
    const zip_int64_t size = lz().zip_source_tell(buffer_);
    lz().zip_source_seek(buffer_, 0, SEEK_SET);
    if (size > 0) {
        out.resize(static_cast<std::size_t>(size));
        const zip_int64_t n = lz().zip_source_read(buffer_, out.data(), static_cast<zip_uint64_t>(size));
        if (n != size) {
            lz().zip_source_close(buffer_);
            throw SheetError("не могу прочитать созданный архив zip");
        }
    }
    lz().zip_source_close(buffer_);
    // The part bytes are released only here, once zip_close no longer reads them.
    data_.clear();
    return out;
}

}  // namespace ogl::sheet::xlsx
