#pragma once

// Whether (x, y) lies in the rectangle given as fractions { x, y, width, height } of a w x h
// area; the left and top edges are inside, the right and bottom edges outside.
inline bool isInRelativeRect (const float (&rel)[4], float x, float y, float w, float h) noexcept
{
    const auto left = rel[0] * w;
    const auto top = rel[1] * h;
    return x >= left && y >= top && x < left + rel[2] * w && y < top + rel[3] * h;
}
