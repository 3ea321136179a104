// The drive and file routines with DOS results: yes/no as -1 and 0, errors as 0 for success,
// -1 for a missing argument, otherwise the DOS error number.
#pragma once
#include <string>
#include <string_view>

#include "utility/dos_disk.hpp"

namespace zeph {

int getDrive(const DosDisk& disk);                           // 65 for A
int setDrive(DosDisk& disk, std::string_view drive);         // -1 when drive is empty
int getDirectory(const DosDisk& disk, std::string& buffer);  // 0, or -1 with buffer unchanged
int fileExists(const DosDisk& disk, std::string_view name);  // -1 yes, 0 no
int deleteFile(const DosDisk& disk, std::string_view name);
int renameFile(const DosDisk& disk, std::string_view from, std::string_view to);

}  // namespace zeph
