#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Filters/ExtBufInputFilter.h"
#include "SDF/Objects/Obj.h"
#include "SDF/Read/Parser.h"

namespace plx::test {

// The object that `text` denotes in PDF syntax (owned by the caller; no document).
inline std::unique_ptr<plx::SDF::Obj> ParseObj(const std::string& text) {
    plx::Filters::ExtBufInputFilter input(reinterpret_cast<const uint8_t*>(text.data()),
                                          text.size());
    plx::SDF::Parser parser(nullptr, &input);
    EXPECT_TRUE(parser.GetObj()) << text;
    std::unique_ptr<plx::SDF::Obj> obj(parser.GetOperandStack().back());
    parser.GetOperandStack().pop_back();
    return obj;
}

} // namespace plx::test
