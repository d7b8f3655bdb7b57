#include "app/processexit.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

namespace {

// Written by arm() before the handler is published, read after it is taken.
void *g_context = nullptr;
pthread_t g_thread{};
// The process that armed it: a child made by fork() has a thread of the same
// name, and nothing of the station to quit.
pid_t g_process = 0;
std::atomic<ProcessExit::Handler> g_handler{nullptr};
// The handler runs (on g_thread).
std::atomic<bool> g_running{false};

[[noreturn]] void endNow(int code)
{
    std::fflush(nullptr);
    std::_Exit(code);
}

// The C library's exit(): the next definition of the name after this program's.
[[noreturn]] void libraryExit(int status)
{
    using ExitFunction = void (*)(int);
    if (auto next = reinterpret_cast<ExitFunction>(dlsym(RTLD_NEXT, "exit")))
        next(status);
    endNow(status);
}

} // namespace

namespace ProcessExit {

void arm(Handler handler, void *context)
{
    g_handler.store(nullptr);
    g_context = context;
    g_thread = pthread_self();
    g_process = ::getpid();
    g_handler.store(handler, std::memory_order_release);
}

void disarm()
{
    g_handler.store(nullptr);
}

bool intercepts()
{
    return dlsym(RTLD_DEFAULT, "exit") == reinterpret_cast<void *>(&::exit);
}

} // namespace ProcessExit

extern "C" __attribute__((visibility("default"))) void exit(int status) noexcept
{
    const pthread_t self = pthread_self();
    // An exit() from an event loop inside the handler: the handler cannot be
    // returned to.
    if (g_running.load(std::memory_order_acquire) && pthread_equal(self, g_thread) && ::getpid() == g_process)
        endNow(status);
    // A child of fork() has a thread of the armed one's name: its exit() is
    // the C library's, whatever it copied.
    ProcessExit::Handler handler = g_handler.load(std::memory_order_acquire);
    if (!handler || ::getpid() != g_process || !pthread_equal(self, g_thread)
        || !g_handler.compare_exchange_strong(handler, nullptr))
        libraryExit(status);
    g_running.store(true, std::memory_order_release);
    endNow(handler(g_context, status));
}
