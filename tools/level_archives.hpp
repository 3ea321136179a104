// Level archives made up on the spot, for the demo collection, the builder's tests and its bench:
// WADs of given lumps and ZIP archives of given members, stored, deflated, bzip2-packed or
// encrypted.
#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zeph::levels {

using Lumps = std::vector<std::pair<std::string, std::string>>;
// A WAD ("IWAD" or "PWAD") holding the lumps in order, its directory at the end.
std::string wadOf(const std::string& kind, const Lumps& lumps);

enum class Packing { Deflate, Store, Bzip2, Encrypted };
struct Member {
    std::string name;
    std::string bytes;
    Packing packing = Packing::Deflate;
};
void writeZip(const std::filesystem::path& path, const std::vector<Member>& members);

// A text file in the public archives' template; continued puts "and more of it on the next
// line." on an indented line of its own after the description.
std::string levelText(const std::string& title, const std::string& description, const std::string& game = "",
                      bool continued = true);

}  // namespace zeph::levels
