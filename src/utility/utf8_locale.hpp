// Names that archives store in Unicode, read the same way whatever the user's locale: libarchive
// turns them into the calling thread's character set, and in the C locale, which the programs
// run in, it gives nothing at all for a 7z's name that is not ASCII.
#pragma once

#include <locale.h>

namespace zeph {

// For as long as it lives, the calling thread's locale is C with UTF-8 characters (C.UTF-8);
// other threads keep theirs. Where the system has no C.UTF-8, nothing changes.
class Utf8Characters {
public:
    Utf8Characters();
    ~Utf8Characters();
    Utf8Characters(const Utf8Characters&) = delete;
    Utf8Characters& operator=(const Utf8Characters&) = delete;

private:
    locale_t previous_ = nullptr;
};

}  // namespace zeph
