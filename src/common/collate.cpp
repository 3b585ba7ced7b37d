/*
 * Orders Windows-1251 texts with one shared ICU Russian collator. Each text is widened to UTF-16
 * through the code page's table, then either compared directly or turned into a byte key.
 */
#include "common/collate.h"

#include <cstdint>
#include <memory>
#include <stdexcept>

#include <unicode/coll.h>
#include <unicode/locid.h>

#include "common/cp1251.h"

namespace ogl {

namespace {

icu::Collator& russian_collator() {
    // Built on the first call and reused after it; if ICU cannot supply it, the runtime_error
    // leaves the static uninitialised, so the next call tries again.
    static std::unique_ptr<icu::Collator> coll = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale("ru", "RU"), status));
        if (U_FAILURE(status) || !c) throw std::runtime_error("ICU collation for Russian is not available");
        c->setStrength(icu::Collator::SECONDARY);
        return c;
    }();
    return *coll;
}

// The UTF-16 text of a Windows-1251 text, on the stack for the usual short
// texts: making a collation key then allocates only the key itself.
class Utf16 {
public:
    // Texts up to 256 bytes are widened into the member array. Longer ones go to big_ through
    // cp1251::to_utf16, which turns the undefined byte into '?' just as this loop does.
    explicit Utf16(std::string_view s) : size_(static_cast<int32_t>(s.size())) {
        if (s.size() > kSmall) {
            big_ = cp1251::to_utf16(s);
            data_ = big_.data();
            return;
        }
        for (std::size_t i = 0; i < s.size(); ++i) {
            const char32_t cp = cp1251::to_unicode(static_cast<unsigned char>(s[i]));
            small_[i] = cp == 0xFFFD ? u'?' : static_cast<char16_t>(cp);
        }
        data_ = small_;
    }
    const char16_t* data() const { return data_; }
    int32_t size() const { return size_; }

private:
    static constexpr std::size_t kSmall = 256;
    char16_t small_[kSmall];
    std::u16string big_;
    const char16_t* data_ = nullptr;
    int32_t size_;
};

}  // namespace

int collate_compare(std::string_view a, std::string_view b) {
    // Identical bytes are equal without widening; on an ICU error the order falls back to
    // comparing the bytes.
    if (a == b) return 0;
    UErrorCode status = U_ZERO_ERROR;
    const Utf16 ua(a);
    const Utf16 ub(b);
    const UCollationResult r = russian_collator().compare(ua.data(), ua.size(), ub.data(), ub.size(), status);
    if (U_FAILURE(status)) return a < b ? -1 : 1;
    return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

std::string collate_key(std::string_view text) {
    const Utf16 u(text);
    const icu::Collator& coll = russian_collator();
    std::uint8_t buffer[512];
    // getSortKey returns the full key length, closing zero included, even when the buffer is too
    // small. A longer key is therefore asked for again into a string of exactly that size.
    int32_t n = coll.getSortKey(u.data(), u.size(), buffer, static_cast<int32_t>(sizeof buffer));
    // The key ends with a zero byte that is not part of it.
    if (n <= static_cast<int32_t>(sizeof buffer))
        return std::string(reinterpret_cast<const char*>(buffer), n > 0 ? static_cast<std::size_t>(n - 1) : 0);
    std::string key(static_cast<std::size_t>(n), '\0');
    n = coll.getSortKey(u.data(), u.size(), reinterpret_cast<uint8_t*>(key.data()), n);
    key.resize(n > 0 ? static_cast<std::size_t>(n - 1) : 0);
    return key;
}

}  // namespace ogl
