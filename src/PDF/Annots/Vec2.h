#pragma once

#include <cmath>

#include "PDF/Point.h"

namespace plx::PDF::Annots {

// A point or direction of the plane with the arithmetic that the annotation geometry
// (line endings, leader lines, curve fitting) is written in.
struct Vec2 {
    double x = 0, y = 0;

    constexpr Vec2() = default;
    constexpr Vec2(double x_, double y_) : x(x_), y(y_) {}
    // Points of annotation dictionaries convert both ways.
    constexpr Vec2(const Point& p) : x(p.x), y(p.y) {}
    constexpr operator Point() const { return Point{x, y}; }

    // The unit vector at `angle` radians, counter-clockwise from the positive x axis.
    static Vec2 Dir(double angle) { return {std::cos(angle), std::sin(angle)}; }

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(double s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(double s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;

    constexpr double Dot(Vec2 o) const { return x * o.x + y * o.y; }
    constexpr double SquaredLength() const { return x * x + y * y; }
    // Without overflow for coordinates whose squares would not be finite.
    double Length() const { return std::hypot(x, y); }

    // Divided by its length; a zero vector stays as it is.
    Vec2 Normalized() const {
        const double len = Length();
        return len != 0 ? *this / len : *this;
    }
    // Scaled to `length`; a zero vector stays as it is.
    Vec2 ScaledTo(double length) const {
        const double len = Length();
        return len != 0 ? *this * (length / len) : *this;
    }
};

inline constexpr Vec2 operator*(double s, Vec2 v) {
    return v * s;
}

} // namespace plx::PDF::Annots
