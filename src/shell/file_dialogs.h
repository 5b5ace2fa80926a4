#pragma once

#include "shell/app.h"

namespace tessik::shell {

// The native file-dialog facility, served as "plugin:dialog|open" and
// "plugin:dialog|save": GTK's native file chooser, modal to the calling window.
// Arguments: { options: { filters: [{ name, extensions }], directory, multiple,
// defaultPath, title } }. The answer is the chosen path (a list of paths with
// `multiple`), or null when the user cancelled.
Plugin dialog_plugin();

}  // namespace tessik::shell
