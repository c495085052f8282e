#pragma once

namespace plx::SDF {

class DocImpl;

// Compresses the document's queued bi-level images (DocImpl::GetJBIG2Queue) as JBIG2 before
// a save: batch by batch, each image's data is replaced by its JBIG2 form under the same
// object number, its other entries kept; where an alternative representation is
// registered, the smaller of the two stays. The queue and the alternatives are empty
// afterwards.
//
// Nothing here fails the save. An image without /Width and /Height, of more than one bit
// per pixel or too large is left as it is. When an image of a batch cannot be read the
// step ends there, leaving that batch and the rest of the queue as they are; an image
// whose JBIG2 form cannot be made or put in place stays as it is.
void JBIG2BatchCompress(DocImpl& doc);

} // namespace plx::SDF
