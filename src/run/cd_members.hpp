// Members of an archive on the CD-ROM, which is a folder or an ISO image of one: found without
// regard to case, read with libarchive, each checked against its CRC as it is unpacked.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "run/failure.hpp"
#include "utility/held_folder.hpp"

namespace zeph::run {

// Whether the CD-ROM holds the DOS path (DOOM2\WADS-A-C\CANYON.ZIP).
bool cdHolds(const std::filesystem::path& cdrom, const std::string& dosPath);

// Unpacks the archive's members that wanted takes (by their name without folders) into folder,
// each as the name wanted returns (empty: not wanted), through no link and over nothing; an archive
// in an image is copied out into folder for the while, under a scratch name. Throws
// Failure for a missing archive, damaged data or a member that fails its CRC.
void unpackFromCd(const std::filesystem::path& cdrom, const std::string& dosPath,
                  const std::function<std::string(std::string_view member)>& wanted, const HeldFolder& folder);

// A plain member of a CD archive as the archive's directory gives it: its name without folders,
// its size and its CRC.
struct CdMemberSum {
    std::string name;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
};
// The archive's plain members, read from its directory, nothing unpacked: what an unpacked copy
// is checked against; an archive in an image is copied out into scratch for the while. Throws
// Failure as unpackFromCd does.
std::vector<CdMemberSum> cdMemberSums(const std::filesystem::path& cdrom, const std::string& dosPath,
                                      const HeldFolder& scratch);

}  // namespace zeph::run
