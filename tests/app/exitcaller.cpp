// A library that ends the process with exit(), loaded as the toolkit loads its
// window system's plugin (dlopen, its own symbols local): its call of exit()
// is bound by the dynamic linker, as the plugin's is.
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) void dozCallExit(int status)
{
    std::exit(status);
}
