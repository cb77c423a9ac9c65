#pragma once

#include <QByteArrayView>
#include <QImage>

#include <vector>

namespace velquon {

// The modules of a QR code (error correction level M, the smallest version that holds the
// data, bytes kept as they are), row by row; width 0 when the data is empty or too long.
struct QrCode
{
    int width = 0;
    std::vector<bool> dark; // width x width, row by row

    bool isDark(int x, int y) const { return dark[std::size_t(y) * width + x]; }
};
QrCode encodeQrCode(QByteArrayView data);

// Modules of light margin every code needs around it to be read.
inline constexpr int kQrQuietZone = 4;

// The code of the data as a black-on-white picture with its quiet zone, each module a square
// of modulePixels; a null image when the data cannot be encoded.
QImage qrCodeImage(QByteArrayView data, int modulePixels);

} // namespace velquon
