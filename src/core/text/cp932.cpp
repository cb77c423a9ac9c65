#include "cp932.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace velquon {

namespace {
constexpr const char *kCodecName = "windows-31j";
}

bool cp932Available()
{
    return QStringDecoder(kCodecName).isValid() && QStringEncoder(kCodecName).isValid();
}

QString fromCp932(const QByteArray &bytes)
{
    QStringDecoder decoder(kCodecName);
    return decoder.decode(bytes);
}

bool toCp932(const QString &text, QByteArray *out)
{
    QStringEncoder encoder(kCodecName, QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError() || !encoder.isValid())
        return false;
    *out = bytes;
    return true;
}

QByteArray cp932(const QString &text)
{
    QStringEncoder encoder(kCodecName);
    return encoder.encode(text);
}

} // namespace velquon
