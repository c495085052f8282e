/*
 * Builds one process-wide set of four colour spaces on demand and lends them out through handles
 * that own nothing. Creation and teardown are serialised by one mutex, but the reference Get
 * returns is used after the lock is released. Destroy must therefore not run while a caller still
 * works with the table.
 */
#include "PDF/Color/PredefinedColorSpaces.h"

#include <mutex>

#include "PDF/Color/DeviceCMYK.h"
#include "PDF/Color/DeviceGray.h"
#include "PDF/Color/DeviceRGB.h"
#include "PDF/Color/Pattern.h"
#include "SDF/Objects/Name.h"
#include "SDF/Objects/PredefinedNames.h"

namespace plx::PDF::Color {

namespace {

std::mutex g_table_lock;
std::unique_ptr<PredefinedColorSpaces> g_table;

} // namespace

PredefinedColorSpaces::PredefinedColorSpaces() {
    constexpr SDF::PredefinedName kNames[e_count] = {SDF::e_DeviceGray, SDF::e_DeviceRGB,
                                                     SDF::e_DeviceCMYK, SDF::e_Pattern};
    // The names come first: each space below is built over a raw pointer to its name.
    for (size_t i = 0; i < e_count; ++i) m_names[i] = std::make_unique<SDF::Name>(kNames[i]);
    m_spaces[e_device_gray] = std::make_unique<DeviceGray>(m_names[e_device_gray].get());
    m_spaces[e_device_rgb] = std::make_unique<DeviceRGB>(m_names[e_device_rgb].get());
    m_spaces[e_device_cmyk] = std::make_unique<DeviceCMYK>(m_names[e_device_cmyk].get());
    m_spaces[e_pattern] = std::make_unique<Pattern>(m_names[e_pattern].get());
}

PredefinedColorSpaces::~PredefinedColorSpaces() {
    // The test precedes the decrement, so the unsigned index runs 3, 2, 1, 0 and stops without
    // wrapping.
    for (size_t i = e_count; i-- > 0;) {
        m_spaces[i].reset();
        m_names[i].reset();
    }
}

ColorSpace PredefinedColorSpaces::GetColorSpace(Space space) const {
    return ColorSpace(m_spaces[space].get(), true);
}

PredefinedColorSpaces& PredefinedColorSpaces::Get() {
    std::lock_guard guard(g_table_lock);
    if (!g_table) g_table = std::make_unique<PredefinedColorSpaces>();
    return *g_table;
}

void PredefinedColorSpaces::CreateIfMissing() {
    Get();
}

void PredefinedColorSpaces::Destroy() {
    // Declared before the guard and so destroyed after it: the table's destructor runs with the
    // mutex already released.
    std::unique_ptr<PredefinedColorSpaces> old;
    std::lock_guard guard(g_table_lock);
    old = std::move(g_table);
}

} // namespace plx::PDF::Color
