/*
 * Turns bytes into QR modules with libqrencode and paints them as a monochrome image. encodeQrCode
 * copies the encoder's module bytes into a dark/light grid, and the unique_ptr frees the encoder's
 * result. qrCodeImage maps each image pixel back to its module, and the quiet zone and light
 * modules keep colour 0.
 */
#include "qrcode.h"

#include <qrencode.h>

#include <memory>

namespace velquon {

QrCode encodeQrCode(QByteArrayView data)
{
    QrCode code;
    if (data.isEmpty())
        return code;
    // Version 0 lets the encoder choose the smallest version; a null result, such as for data too
    // long, leaves width 0.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> encoded(
            QRcode_encodeData(int(data.size()),
                              reinterpret_cast<const unsigned char *>(data.data()),
                              0,
                              QR_ECLEVEL_M),
            &QRcode_free);
    if (!encoded)
        return code;
    code.width = encoded->width;
    code.dark.resize(std::size_t(code.width) * code.width);
    // The lowest bit of each module byte tells dark from light.
    for (std::size_t i = 0; i < code.dark.size(); ++i)
        code.dark[i] = encoded->data[i] & 1;
    return code;
}

QImage qrCodeImage(QByteArrayView data, int modulePixels)
{
    const QrCode code = encodeQrCode(data);
    if (code.width == 0 || modulePixels < 1)
        return {};
    // Example: width 21 and modulePixels 3 give (21 + 8) * 3 = 87 pixels a side.
    const int side = (code.width + 2 * kQrQuietZone) * modulePixels;
    QImage image(side, side, QImage::Format_Mono);
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    image.fill(0);
    for (int y = 0; y < side; ++y) {
        const int moduleY = y / modulePixels - kQrQuietZone;
        if (moduleY < 0 || moduleY >= code.width)
            continue;
        for (int x = 0; x < side; ++x) {
            const int moduleX = x / modulePixels - kQrQuietZone;
            if (moduleX >= 0 && moduleX < code.width && code.isDark(moduleX, moduleY))
                image.setPixel(x, y, 1);
        }
    }
    return image;
}

} // namespace velquon
