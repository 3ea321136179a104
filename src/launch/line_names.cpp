#include "launch/line_names.hpp"

#include "utility/dos_names.hpp"

namespace zeph {

void checkCatalogueNames(const State& s, int extractNames) {
    const LaunchRequest& r = s.launch;
    requireSafeName("archive name", s.archiveName);
    // Name 1 is always unpacked and deleted: empty, it would unpack the whole archive and leave
    // a bare DEL.
    requireSafeName("file name 1", r.extractName[1]);
    for (int k = 2; k <= extractNames; ++k) {
        const std::string& name = r.extractName[static_cast<std::size_t>(k)];
        if (!name.empty()) requireSafeName("file name " + std::to_string(k), name);
    }
    struct AddOn {
        const std::string &stem, &dir, &file;
    };
    for (const AddOn& addOn :
         {AddOn{r.soundStem, r.soundDir, r.soundFile}, AddOn{r.musicStem, r.musicDir, r.musicFile}}) {
        if (addOn.file.empty()) continue;
        requireSafeName("add-on archive", addOn.stem + "ZIP");
        requirePlain(isPlainDosFolder(addOn.dir), "add-on folder", addOn.dir);
        requireSafeName("add-on file", addOn.file);
    }
}

}  // namespace zeph
