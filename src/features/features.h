// Tessik's own features over the shell: each window's page watch with its
// not-responding banner, and the script dialogs of browser pages, both drawn in the
// look that the page hands the host.
#pragma once

#include "shell/app.h"

namespace tessik::features {

void add_features(shell::Builder& builder);

}  // namespace tessik::features
