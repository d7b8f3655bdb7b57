#pragma once

#include <cstddef>

// What the C library's allocator may keep of the memory the station has freed.
// A storm of events allocates and frees a little per event on three threads
// (the window, the trap reader, the database thread); each thread's heap keeps
// what it frees for the next batch, but no more than TrimBytes at its top: the
// rest goes back to the system at once, whatever the load. A block of
// MappedBytes or more gets a mapping of its own, given back when freed, so that
// no large buffer stays in a heap. (Free memory between blocks still in use goes
// back when the station is quiet after a storm: SnmpClient.)
namespace HeapLimits {
constexpr std::size_t TrimBytes = 8 * 1024 * 1024;
constexpr std::size_t MappedBytes = 8 * 1024 * 1024;

// Sets both limits for the whole process (glibc only; elsewhere it does nothing).
void apply();
} // namespace HeapLimits
