// Whether the process of each window's page answers. A browser run's page shares that
// process, so a page that never yields stops the app's page with it: the host's own
// banner then offers to wait or to terminate the process, after which the app's page
// comes back in a new one and hears why (also after a crash).
#pragma once

#include "shell/app.h"

namespace tessik::features {

// Gives every window the watch and its banner, and the page the command that sets the
// banner's look.
void add_page_watch(shell::Builder& builder);

}  // namespace tessik::features
