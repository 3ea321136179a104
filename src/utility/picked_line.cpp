#include "utility/picked_line.hpp"

#include "utility/catalogue_line.hpp"
#include "utility/text.hpp"

namespace zeph {

std::string archiveStemOf(std::string_view archiveName) {
    return archiveName.size() < 3 ? std::string() : std::string(archiveName.substr(0, archiveName.size() - 3));
}

PickedLine readPickedLine(std::string_view text, std::size_t names) {
    PickedLine line;
    line.archive = lineField(text, kArchiveField);
    line.stem = archiveStemOf(line.archive);
    line.title = trimBoth(titleOf(lineField(text, {kDescriptionColumn, kShownDescription})));
    for (std::size_t k = 1; k <= kFileNames && k <= names; ++k) line.files[k] = lineField(text, fileNameField(k));
    return line;
}

PickedAddOn readAddOnLine(std::string_view text) {
    PickedAddOn addOn;
    addOn.archive = lineField(text, kArchiveField);
    addOn.stem = archiveStemOf(addOn.archive);
    addOn.folder = lineField(text, kAddOnFolderField);
    addOn.file = lineField(text, kAddOnFileField);
    return addOn;
}

}  // namespace zeph
