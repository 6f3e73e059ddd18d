/*
 * Wraps a picture's pixel array, which must outlive it, in a QImage.
 */
#include "PicturePixels.h"

#include <QImage>

QImage imageOf(const PicturePixels &picture)
{
    return QImage(reinterpret_cast<const uchar *>(picture.pixels), picture.width, picture.height,
                  QImage::Format_ARGB32_Premultiplied);
}
