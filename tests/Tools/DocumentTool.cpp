/*
 * Collects the shared arguments one call at a time into the password and the file list, which
 * opening the security and its error message read later, so parsing has to be finished before the
 * body runs.
 */
#include "Tools/DocumentTool.h"

#include <cstdio>
#include <exception>

#include "Common/Exception.h"
#include "Common/UString.h"
#include "PDF/PDFDoc.h"
#include "PDF/Quillo.h"
#include "SDF/DocImpl.h"

namespace plx::test {

bool DocumentTool::TakeArg(int argc, char** argv, int& i) {
    const std::string arg = argv[i];
    if (arg == "-p") {
        if (i + 1 >= argc) return false;
        m_password = argv[++i];
        m_has_password = true;
        return true;
    }
    // A lone "-" has size 1, so it passes this test and counts as a file name.
    if (arg.size() > 1 && arg[0] == '-') return false;
    m_files.push_back(arg);
    return true;
}

bool DocumentTool::OpenSecurity(PDF::PDFDoc& doc) const {
    SDF::DocImpl& impl = doc.GetDocImpl();
    const bool opened = m_has_password ? impl.InitStdSecurityHandler(UString(m_password))
                                       : impl.InitSecurityHandler();
    if (!opened) Fail(In(), "the password does not open the document");
    return opened;
}

int DocumentTool::Fail(const std::string& file, const char* what) const {
    std::fprintf(stderr, "%s: %s: %s\n", m_name, file.c_str(), what);
    return 1;
}

int DocumentTool::Run(const std::function<int()>& body) const {
    // Stays 1 when Initialize or the body raises, as the assignment below is then skipped.
    int status = 1;
    try {
        Quillo::Initialize();
        status = body();
    } catch (const Common::Exception& e) {
        std::fprintf(stderr, "%s: %s\n", m_name, e.GetMessage().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", m_name, e.what());
    }
    // Also reached after either handler, once unwinding has destroyed the body's locals.
    Quillo::Terminate();
    return status;
}

} // namespace plx::test
