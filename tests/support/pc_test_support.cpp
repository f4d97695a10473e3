/*
 * Heap usage read from glibc's allocator statistics.
 */
#include "tests/support/pc_test_support.h"

#include <malloc.h>

namespace pctest {

// Summed over all arenas; blocks served by mmap count in hblkhd instead.
std::size_t BytesAllocated() { return mallinfo2().uordblks; }

}  // namespace pctest
