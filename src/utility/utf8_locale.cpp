#include "utility/utf8_locale.hpp"

namespace zeph {
namespace {

// Made once and kept for the process: every archive read takes it.
locale_t utf8Locale() {
    static const locale_t made = [] {
        locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
        return utf8 != nullptr ? utf8 : ::newlocale(LC_CTYPE_MASK, "C.utf8", nullptr);
    }();
    return made;
}

}  // namespace

Utf8Locale::Utf8Locale() {
    if (const locale_t utf8 = utf8Locale()) previous_ = ::uselocale(utf8);
}

Utf8Locale::~Utf8Locale() {
    if (previous_ != nullptr) ::uselocale(previous_);
}

}  // namespace zeph
