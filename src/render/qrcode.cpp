#include "qrcode.h"

#include <qrencode.h>

#include <memory>

namespace velquon {

QrCode encodeQrCode(QByteArrayView data)
{
    QrCode code;
    if (data.isEmpty())
        return code;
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

} // namespace velquon
