/*
 * Holds a calendar time in plain fields and renders it as PDF date text, either into a caller's
 * buffer or into a remembered string object.
 */
#include "SDF/Objects/PDFDate.h"

#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "SDF/Objects/Obj.h"

namespace plx::SDF {

void PDFDate::SetCurrentTime() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    if (!gmtime_r(&now, &utc))
        throw std::runtime_error("could not convert calendar time to UTC time");
    // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    m_year = static_cast<uint16_t>(utc.tm_year + 1900);
    m_month = static_cast<int8_t>(utc.tm_mon + 1);
    m_day = static_cast<int8_t>(utc.tm_mday);
    m_hour = static_cast<int8_t>(utc.tm_hour);
    m_minute = static_cast<int8_t>(utc.tm_min);
    m_second = static_cast<int8_t>(utc.tm_sec);
    m_ut = 'Z';
    m_ut_hour = 0;
    m_ut_minutes = 0;
}

// 5 March 2024, 07:08:09 with 'Z' and zero offsets gives D:20240305070809Z00'00'; without an
// offset sign the text ends at the Z. As with snprintf, the result is the full length even if
// `size` cuts the text short.
int PDFDate::Format(char* buf, int size) const {
    if (m_ut == '+' || m_ut == '-' || m_ut == 'Z')
        return std::snprintf(buf, static_cast<size_t>(size),
                             "D:%04d%02d%02d%02d%02d%02d%c%02d'%02d'", m_year, m_month, m_day,
                             m_hour, m_minute, m_second, m_ut, m_ut_hour, m_ut_minutes);
    return std::snprintf(buf, static_cast<size_t>(size), "D:%04d%02d%02d%02d%02d%02dZ", m_year,
                         m_month, m_day, m_hour, m_minute, m_second);
}

bool PDFDate::Update(Obj* target) {
    // The pointer is kept for later calls without an argument, so the target must outlive them.
    if (target) mp_target = target;
    if (!mp_target) return false;
    // Wide enough for every field at its most negative.
    char text[64];
    int n = Format(text, sizeof(text));
    mp_target->SetString(reinterpret_cast<const uint8_t*>(text), static_cast<size_t>(n));
    return true;
}

} // namespace plx::SDF
