// 8.3 names for host file names, the same for the same name whatever else is around.
#pragma once
#include <string>
#include <string_view>

namespace zeph::collection {

// The name itself, upper-cased, when it already is a plain 8.3 name (and no DOS device);
// otherwise its first letters and three characters of a hash of the whole name. The extension
// is the name's own, cut to three characters, unless one is given.
std::string shortDosName(std::string_view hostName, std::string_view extension = {});

}  // namespace zeph::collection
