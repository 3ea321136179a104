#include "control/settings_editor.hpp"

namespace zeph {

void editSettings(Context&) {}

}  // namespace zeph
