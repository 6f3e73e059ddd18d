#pragma once

#include <cstdint>

class QImage;

// A picture compiled into the program as premultiplied ARGB pixels (made at build time from
// the PNGs in src/resources and the icon's SVG): showing it decodes nothing.
struct PicturePixels
{
    int width;
    int height;
    const std::uint32_t *pixels;
};

namespace Pictures {
// The login window's three pictures.
extern const PicturePixels building;
extern const PicturePixels bed;
extern const PicturePixels key;
// The program's icon in the sizes the menu entry's theme has, smallest first.
extern const PicturePixels iconSizes[];
extern const int iconSizeCount;
} // namespace Pictures

// The picture as an image over the compiled-in pixels, without a copy.
QImage imageOf(const PicturePixels &picture);
