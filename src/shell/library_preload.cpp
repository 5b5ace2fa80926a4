// How soon WebKit's own processes are linked. The page's and the network process link
// a speech synthesis voice whose 31,000 relocations name the voice's own symbols. The
// dynamic linker looks each of them up through the 170 or so libraries loaded ahead of
// it, about 16 ms of every start of such a process. Named in LD_PRELOAD, the voice comes
// first and finds its symbols at once; it defines no symbol that another of those
// libraries defines, so nothing binds otherwise. Both processes take the environment
// from ours; the engine's environment was taken before this, so the user's programs
// never see it. A value the user set stays, and where WebKit links no such voice
// nothing changes.
#include <dlfcn.h>
#include <glib.h>
#include <link.h>

#include "shell/shell_internal.h"

namespace tessik::shell {

void preload_speech_voice() {
  void* voice = dlopen("libflite_cmu_time_awb.so.1", RTLD_LAZY | RTLD_NOLOAD);
  if (!voice) return;
  link_map* map = nullptr;
  // The file our own process loaded, which the processes started from it load too.
  if (dlinfo(voice, RTLD_DI_LINKMAP, &map) == 0 && map->l_name[0] != '\0') g_setenv("LD_PRELOAD", map->l_name, FALSE);
  dlclose(voice);
}

}  // namespace tessik::shell
