/*
 * Sends the bits still held to the filter writer before flushing it, so none stay behind.
 */
#include "Filters/BitStreamFltWriter.h"

namespace plx::Filters {

void BitStreamFltWriter::Flush() {
    EmitAll();
    FilterWriter::Flush();
}

} // namespace plx::Filters
