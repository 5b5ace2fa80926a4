// The host's own heap. glibc raises its threshold for serving a block from mmap each
// time such a block is freed, up to 32 MiB, and its threshold for giving a heap's free
// top back along with it. The page's files are decompressed into buffers of up to a
// few megabytes on worker threads, so after the first ones were freed the rest land in
// those threads' heaps and stay there, about 9 MiB that the idle window never uses
// again. A fixed threshold (glibc's own default) keeps large buffers in mmap, which
// gives them back as soon as they are freed.
#include <malloc.h>

#include "shell/shell_internal.h"

namespace tessik::shell {

void keep_heap_small() {
  constexpr int kMmapThreshold = 128 * 1024;
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
}

}  // namespace tessik::shell
