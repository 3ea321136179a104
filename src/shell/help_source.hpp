// The readable source of ZEPH.HLP: "@page N" starts a page, "#" starts a comment line, every
// other line is a line of help of at most 57 characters, at most 15 to a page. Text is UTF-8;
// it becomes code page 437.
#pragma once
#include <string>
#include <string_view>

namespace zeph {

struct HelpBuild {
    std::string file;   // the help file, when error is empty
    std::string error;  // "line N: ..." otherwise
};

// An empty line, or one that begins with a blank, would end its page; its first blank becomes
// character 255, which shows as a blank and does not.
HelpBuild buildHelpFile(std::string_view source);

}  // namespace zeph
