// Characters read as UTF-8 on this thread for a while, whatever locale the process runs in:
// libarchive converts a member's name to the thread's character set, and in the C locale a name
// of UTF-8 (a ZIP's flagged name, a Joliet image's) cannot be converted and is lost. Under UTF-8
// the name comes through, and a name of plain bytes stays as its bytes.
#pragma once
#include <locale.h>

namespace zeph {

// While it lives, this thread's LC_CTYPE is C.UTF-8; where the system has no UTF-8 locale, the
// thread keeps its own.
class Utf8Locale {
public:
    Utf8Locale();
    ~Utf8Locale();
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

private:
    locale_t previous_ = nullptr;
};

}  // namespace zeph
