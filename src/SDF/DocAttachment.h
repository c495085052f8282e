#pragma once

namespace plx::SDF {

// State that a higher layer keeps with one document (the page-number cache of the page
// layer). The lower layer sees only this base: the document owns the attachment and deletes
// it before its objects, so an attachment may hold borrowed pointers to them.
class DocAttachment {
public:
    DocAttachment() = default;
    DocAttachment(const DocAttachment&) = delete;
    DocAttachment& operator=(const DocAttachment&) = delete;
    virtual ~DocAttachment() = default;
};

} // namespace plx::SDF
