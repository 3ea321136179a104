/*
 * Gathers one whole member into a string by streaming just its index, with the limit tested on the
 * listed size first and again as the pieces arrive.
 */
#include "collection/level_archive.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace zeph::collection {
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
