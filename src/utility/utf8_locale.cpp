#include "utility/utf8_locale.hpp"

namespace zeph {
namespace {

// Made once and kept for the whole run: every reader on every thread shares it.
locale_t utf8Locale() {
    static const locale_t kMade = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    return kMade;
}

}  // namespace

Utf8Characters::Utf8Characters() {
    if (const locale_t utf8 = utf8Locale(); utf8 != nullptr) previous_ = ::uselocale(utf8);
}

Utf8Characters::~Utf8Characters() {
    if (previous_ != nullptr) ::uselocale(previous_);
}

}  // namespace zeph
