#include <vector>

#include "Apps/Glyphcat/AppMain.h"
#include "Apps/Glyphcat/AppOptions.h"
#include "Apps/Glyphcat/Console.h"
#include "Apps/Glyphcat/LibraryDocument.h"
#include "PDF/Quillo.h"

// The arguments arrive as the bytes of the command line (UTF-8); everything downstream
// works on those bytes.
int main(int argc, char** argv) {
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
    return result;
}
