// alert, confirm and prompt of the pages in the window.
#pragma once

#include "shell/app.h"

namespace tessik::features {

void add_script_dialogs(shell::Builder& builder);

}  // namespace tessik::features
