#pragma once

#include <cstdint>

namespace plx::SDF {

class Obj;

// A date and time that writes itself as a PDF date string ("D:YYYYMMDDHHmmSS" with its
// offset) into a string object. The fields are written as they are, without range checks.
class PDFDate {
public:
    PDFDate() = default;

    // Sets the fields to the current time in UTC with offset "Z" 00'00'. Raises
    // std::runtime_error "could not convert calendar time to UTC time" when the platform
    // cannot convert the time.
    void SetCurrentTime();
    // Stores the date text into `target` (a string; null keeps the last target). False
    // without any target. The target's owner is marked modified.
    bool Update(Obj* target = nullptr);
    // The date text, NUL-terminated in `buf`; returns its length.
    int Format(char* buf, int size) const;

    uint16_t m_year = 0;
    int8_t m_month = 0;
    int8_t m_day = 0;
    int8_t m_hour = 0;
    int8_t m_minute = 0;
    int8_t m_second = 0;
    // '+', '-' or 'Z'; anything else means that no offset is given.
    char m_ut = 0;
    int8_t m_ut_hour = 0;
    int8_t m_ut_minutes = 0;

private:
    Obj* mp_target = nullptr;
};

} // namespace plx::SDF
