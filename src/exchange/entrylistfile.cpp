#include "entrylistfile.h"

#include <QFile>
#include <QFileInfo>

#include <uchardet.h>

#include <memory>

namespace velquon {

QString detectEncoding(const QByteArray &bytes)
{
    if (const std::optional<QString> bom = encodingFromBom(bytes))
        return *bom;
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(
            uchardet_new(), uchardet_delete);
    if (!detector
        || uchardet_handle_data(detector.get(), bytes.constData(), size_t(bytes.size())) != 0)
        return QStringLiteral("UTF-8");
    uchardet_data_end(detector.get());
    const QString found = QString::fromLatin1(uchardet_get_charset(detector.get()));
    if (found.isEmpty() || found == QLatin1String("ASCII"))
        return QStringLiteral("UTF-8");
    if (found.compare(QLatin1String("SHIFT_JIS"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Shift_JIS");
    return found;
}

EntryList readEntryListFile(const QString &fileName, const QString &encoding)
{
    // A pipe or a device would be read without end; only a regular file is a list.
    const QFileInfo info(fileName);
    if (!info.isFile())
        throw FileOpenError(fileName);
    if (info.size() > MaxEntryListBytes)
        throw EntryListTooLarge();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw FileOpenError(fileName);
    // Read one byte beyond the bound: a file that grew since it was looked at is refused too.
    const QByteArray bytes = file.read(MaxEntryListBytes + 1);
    if (file.error() != QFileDevice::NoError)
        throw FileOpenError(fileName);
    if (bytes.size() > MaxEntryListBytes)
        throw EntryListTooLarge();
    return EntryList::fromBytes(bytes, encoding.isEmpty() ? detectEncoding(bytes) : encoding);
}

} // namespace velquon
