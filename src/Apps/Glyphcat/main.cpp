#include <vector>

#include "Apps/Glyphcat/AppMain.h"
#include "Apps/Glyphcat/AppOptions.h"
#include "Apps/Glyphcat/Console.h"
#include "Apps/Glyphcat/LibraryDocument.h"
#include "PDF/Quillo.h"
#include "Platform/MemoryPages.h"

// The arguments arrive as the bytes of the command line (UTF-8); everything downstream
// works on those bytes.
int main(int argc, char** argv) {
    // Freed memory at the top of the heap is kept for the next allocations up to 8 MiB, where
    // the C library gives back all above 128 KiB: a form's refreshed appearances are each
    // compressed through some 256 KiB of fresh deflate state, and handing those pages back
    // after every stream made the next stream fault every one of them in again.
    plx::Platform::KeepFreedHeap(8 << 20);
    // A run's allocations are many and small and fault in page after page of the heap: its
    // first 4 MiB come in huge pages instead, two faults at most.
    plx::Platform::StartHeapOnHugePages(4 << 20);
    glyphcat::LibraryDocumentOpener opener;
    int result;
    {
        glyphcat::AppOptions opts;
        opts.m_callback = &glyphcat::ConsoleCallback;
        opts.mp_callback_context = &opts;
        opts.mp_opener = &opener;
        result = glyphcat::AppMain(argc, argv, opts);
    }
    plx::Quillo::Terminate();
    // Text lost on its way to standard output is a failed output, not a success.
    return glyphcat::ConsoleOutputStatus(result);
}
