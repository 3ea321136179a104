#include "launch/line_names.hpp"

#include "utility/dos_names.hpp"

namespace zeph {

void checkLineNames(const PickedLine& line) {
    requireSafeName("archive name", line.archive);
    // Name 1 is always unpacked and deleted: empty, it would unpack the whole archive and leave
    // a bare DEL.
    requireSafeName("file name 1", line.files[1]);
    for (std::size_t k = 2; k < line.files.size(); ++k) {
        if (!line.files[k].empty()) requireSafeName("file name " + std::to_string(k), line.files[k]);
    }
    for (const PickedAddOn* addOn : {&line.sound, &line.music}) {
        if (!addOn->file.empty()) checkAddOnNames(*addOn);
    }
}

void checkAddOnNames(const PickedAddOn& addOn) {
    requireSafeName("archive name", addOn.archive);
    if (addOn.file.empty()) return;  // nothing to unpack
    requirePlain(isPlainDosFolder(addOn.folder), "folder", addOn.folder);
    requireSafeName("file", addOn.file);
}

}  // namespace zeph
