#pragma once

// Small geometry types shared by the core, the gauge and every front end: points, sizes and
// rectangles in whole pixels (y downward) and in floating point. A rectangle is its corner and
// its size; its right and bottom edges lie outside it (x + width, y + height), as on the
// Windows desktop, so that adjacent rectangles share no pixel and an empty one has no area.

namespace dialora {

template <typename T>
struct BasicPoint {
    T x{};
    T y{};

    friend constexpr bool operator==(const BasicPoint &, const BasicPoint &) = default;
    friend constexpr BasicPoint operator+(BasicPoint a, BasicPoint b)
    {
        return {a.x + b.x, a.y + b.y};
    }
    friend constexpr BasicPoint operator-(BasicPoint a, BasicPoint b)
    {
        return {a.x - b.x, a.y - b.y};
    }
};

template <typename T>
struct BasicSize {
    T width{};
    T height{};

    constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
    friend constexpr bool operator==(const BasicSize &, const BasicSize &) = default;
};

template <typename T>
struct BasicRect {
    T x{};
    T y{};
    T width{};
    T height{};

    static constexpr BasicRect fromPointSize(BasicPoint<T> corner, BasicSize<T> size)
    {
        return {corner.x, corner.y, size.width, size.height};
    }

    constexpr T right() const { return x + width; }   // first column outside
    constexpr T bottom() const { return y + height; } // first row outside
    constexpr BasicPoint<T> topLeft() const { return {x, y}; }
    constexpr BasicSize<T> size() const { return {width, height}; }
    constexpr bool isEmpty() const { return width <= 0 || height <= 0; }
    constexpr bool contains(BasicPoint<T> p) const
    {
        return p.x >= x && p.x < right() && p.y >= y && p.y < bottom();
    }
    constexpr BasicRect translated(BasicPoint<T> by) const
    {
        return {x + by.x, y + by.y, width, height};
    }
    friend constexpr bool operator==(const BasicRect &, const BasicRect &) = default;
};

using Point = BasicPoint<int>;
using Size = BasicSize<int>;
using Rect = BasicRect<int>;
// Floating point in double, so that values from and to the platforms' own types (which use
// double) pass unchanged.
using PointF = BasicPoint<double>;
using SizeF = BasicSize<double>;
using RectF = BasicRect<double>;

} // namespace dialora
