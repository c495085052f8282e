#include "Platform/MappedViewGuard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>

namespace plx::Platform {
namespace {

// One guarded view. The signal handler reads the table without a lock: a view is
// published by its start (stored last, taken back first).
struct GuardedView {
    std::atomic<uintptr_t> start{0};
    std::atomic<size_t> length{0};
    std::atomic<std::atomic<bool>*> failed{nullptr};
};

GuardedView g_views[MappedViewGuard::kMaxViews];
struct sigaction g_previous {};
uintptr_t g_page_size = 4096;
std::once_flag g_installed;

// A bus error outside every guarded view, handed on as the program had it handled.
void PassOn(int sig, siginfo_t* info, void* context) {
    if ((g_previous.sa_flags & SA_SIGINFO) != 0 && g_previous.sa_sigaction) {
        g_previous.sa_sigaction(sig, info, context);
        return;
    }
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(sig);
        return;
    }
    // The faulting read runs again and ends the program as it would have without us (an
    // ignored bus error would fault for ever).
    signal(sig, SIG_DFL);
}

extern "C" void OnBusError(int sig, siginfo_t* info, void* context) {
    // Only a fault has an address; a bus error sent by a process is passed on.
    const uintptr_t at = info->si_code > 0 ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    for (GuardedView& view : g_views) {
        const uintptr_t start = view.start.load(std::memory_order_acquire);
        if (at == 0 || start == 0 || at < start ||
            at - start >= view.length.load(std::memory_order_relaxed))
            continue;
        // The page that cannot be read becomes a page of zeros; the read then runs again
        // and finds them.
        void* page = reinterpret_cast<void*>(at & ~(g_page_size - 1));
        if (mmap(page, g_page_size, PROT_READ, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) ==
            MAP_FAILED)
            break;
        if (std::atomic<bool>* failed = view.failed.load(std::memory_order_relaxed))
            failed->store(true, std::memory_order_relaxed);
        return;
    }
    PassOn(sig, info, context);
}

void Install() {
    const long page_size = sysconf(_SC_PAGESIZE);
    if (page_size > 0) g_page_size = static_cast<uintptr_t>(page_size);
    struct sigaction action {};
    action.sa_sigaction = &OnBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &g_previous);
}

} // namespace

MappedViewGuard::MappedViewGuard(const void* start, size_t length, std::atomic<bool>& failed) {
    if (!start || length == 0) return;
    std::call_once(g_installed, &Install);
    for (size_t i = 0; i < kMaxViews; ++i) {
        GuardedView& view = g_views[i];
        // A free place is claimed by its length, then published by its start.
        size_t free_length = 0;
        if (!view.length.compare_exchange_strong(free_length, length, std::memory_order_acq_rel))
            continue;
        view.failed.store(&failed, std::memory_order_relaxed);
        view.start.store(reinterpret_cast<uintptr_t>(start), std::memory_order_release);
        m_slot = static_cast<int>(i);
        return;
    }
}

MappedViewGuard::~MappedViewGuard() {
    if (m_slot < 0) return;
    GuardedView& view = g_views[m_slot];
    view.start.store(0, std::memory_order_release);
    view.failed.store(nullptr, std::memory_order_relaxed);
    view.length.store(0, std::memory_order_release);
}

} // namespace plx::Platform
