#include "collection/level_archive.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace zeph::collection {

std::string expansionProblem(const std::string& name, std::uint64_t unpacked, std::uint64_t packed) {
    if (unpacked > kMostMemberBytes) return name + " is larger than " + std::to_string(kMostMemberBytes >> 20) + " MB";
    // Tiny members compress poorly and never reach the ratio; a few kilobytes are let through.
    if (packed != 0 && unpacked > 4096 && packed <= (unpacked - 1) / kMostExpansion) {
        return name + " unpacks to more than " + std::to_string(kMostExpansion) + " times its packed size";
    }
    return {};
}

std::string oversizeProblem(const ArchiveMember& member) {
    return expansionProblem(member.name, member.size, member.packed);
}

std::string readMember(const LevelArchive& archive, const ArchiveMember& member, std::uint64_t most) {
    if (member.size > most) throw ArchiveProblem(member.name + " is larger than " + std::to_string(most) + " bytes");
    std::string bytes;
    archive.stream({member.index},
                   {[&](const ArchiveMember&, std::string_view piece) {
                        // A listed size of 0 can mean that the format told none, so the limit is
                        // held on the bytes as well, before the append.
                        if (bytes.size() + piece.size() > most) {
                            throw ArchiveProblem(member.name + " is larger than " + std::to_string(most) + " bytes");
                        }
                        bytes.append(piece);
                    },
                    [](const ArchiveMember&) {}});
    return bytes;
}

}  // namespace zeph::collection
