// How soon the page's process compiles the page's scripts to machine code. Its script
// engine compiles a function once it has run a few hundred times' worth of calls and
// loop turns; the editor's start runs thousands of functions that often, once, and
// their machine code and the data kept beside it stay for as long as the page does:
// about 13 MiB of the idle window. Waiting a few times longer leaves that start code
// interpreted, while what runs again and again (typing, drawing output, a run's flood)
// still passes the mark within moments. The page's process reads these at its start
// and takes its environment from ours; the engine's environment was taken before this,
// so the user's programs never see them. A value the user set stays.
#include <glib.h>

#include "shell/shell_internal.h"

namespace tessik::shell {

void keep_page_code_small() {
  g_setenv("JSC_thresholdForJITAfterWarmUp", "3000", FALSE);
  g_setenv("JSC_thresholdForJITSoon", "1000", FALSE);
}

}  // namespace tessik::shell
