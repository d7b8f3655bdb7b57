/*
 * Hands the header's two allocator limits to glibc's mallopt.
 */
#include "app/heaplimits.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

void HeapLimits::apply()
{
#ifdef __GLIBC__
    // Each limit is 8 MiB, so the int cast keeps its value.
    mallopt(M_TRIM_THRESHOLD, int(TrimBytes));
    mallopt(M_MMAP_THRESHOLD, int(MappedBytes));
#endif
}
