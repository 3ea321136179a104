// Level archives made on the spot for the collection builder's tests: WADs of given lumps and
// ZIP archives of given members, stored, deflated, bzip2-packed or encrypted.
#pragma once
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zeph::test {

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

// A text file in the public archives' template.
std::string levelText(const std::string& title, const std::string& description, const std::string& game = "");

}  // namespace zeph::test
