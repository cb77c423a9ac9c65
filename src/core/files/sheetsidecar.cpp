/*
 * Converts a sheet's shoot-offs to and from an indented JSON document with a format version,
 * stored beside the sheet file, and reads and writes that file. Bibs and names are held as code
 * page 932 bytes and written as JSON strings. Parsing accepts a document only as a whole: too
 * large, a wrong version, a malformed entry or a text code page 932 cannot hold rejects all of it.
 * readSidecarFile tells an absent file from a broken one, and the read and write commands act
 * differently on each.
 */
#include "sheetsidecar.h"

#include "io/atomicwrite.h"
#include "platform/userdialogs.h"
#include "sheet/sheet.h"
#include "text/cp932.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velquon {

namespace {

const QString kFormatKey = QStringLiteral("velquonSidecar");
const QString kShootOffsKey = QStringLiteral("shootOffs");
const QString kOrderKey = QStringLiteral("order");
const QString kBibKey = QStringLiteral("bib");
const QString kNameKey = QStringLiteral("name");
constexpr int kFormatVersion = 1;

// False when the key is missing, is not a string, or its text does not convert to code page 932.
bool readText(const QJsonObject &object, const QString &key, QByteArray *bytes)
{
    const QJsonValue value = object.value(key);
    return value.isString() && toCp932(value.toString(), bytes);
}

std::optional<ShootOff> parseShootOff(const QJsonValue &value)
{
    const QJsonValue order = value.toObject().value(kOrderKey);
    // The count is checked before the loop, so an oversized array is refused without converting
    // any entry.
    if (!order.isArray() || order.toArray().size() > MaxShootOffArchers)
        return std::nullopt;
    ShootOff shootOff;
    for (const QJsonValue &entry : order.toArray()) {
        ShootOffArcher archer;
        // One bad entry rejects the whole shoot-off rather than keeping the entries before it.
        if (!entry.isObject() || !readText(entry.toObject(), kBibKey, &archer.bib)
            || !readText(entry.toObject(), kNameKey, &archer.name))
            return std::nullopt;
        shootOff.order.push_back(std::move(archer));
    }
    return shootOff;
}

} // namespace

QString sidecarPath(const QString &sheetFile)
{
    return sheetFile + QStringLiteral(".velquon.json");
}

QByteArray sidecarContent(const SheetSidecar &sidecar)
{
    QJsonArray shootOffs;
    for (const ShootOff &shootOff : sidecar.shootOffs) {
        QJsonArray order;
        for (const ShootOffArcher &archer : shootOff.order)
            order.append(QJsonObject{{kBibKey, fromCp932(archer.bib)},
                                     {kNameKey, fromCp932(archer.name)}});
        shootOffs.append(QJsonObject{{kOrderKey, order}});
    }
    const QJsonObject root{{kFormatKey, kFormatVersion}, {kShootOffsKey, shootOffs}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<SheetSidecar> parseSidecar(const QByteArray &content)
{
    // Checked before parsing, so an oversized document is never handed to the JSON parser.
    if (content.size() > MaxSidecarBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    const QJsonValue shootOffs = root.value(kShootOffsKey);
    // toInt(-1) maps a missing or non-integer version to -1, which never equals kFormatVersion.
    if (root.value(kFormatKey).toInt(-1) != kFormatVersion || !shootOffs.isArray()
        || shootOffs.toArray().size() > MaxSidecarShootOffs)
        return std::nullopt;
    SheetSidecar sidecar;
    for (const QJsonValue &value : shootOffs.toArray()) {
        std::optional<ShootOff> shootOff = parseShootOff(value);
        if (!shootOff)
            return std::nullopt;
        sidecar.shootOffs.push_back(std::move(*shootOff));
    }
    return sidecar;
}

QString brokenSidecarMessage(const QString &path)
{
    return QStringLiteral("%1 は読み込めないため無視しました").arg(path);
}

namespace {

// nullopt when there is no sidecar; a broken one reads as an empty optional inside.
std::optional<std::optional<SheetSidecar>> readSidecarFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    QFile file(path);
    // A folder, an oversized file or one that cannot be opened counts as broken, not absent.
    if (!info.isFile() || info.size() > MaxSidecarBytes || !file.open(QIODevice::ReadOnly))
        return std::optional<SheetSidecar>();
    // Reading one byte past the limit lets parseSidecar's size check catch a file that grew after
    // the size test.
    return parseSidecar(file.read(MaxSidecarBytes + 1));
}

} // namespace

void readSheetSidecar(Sheet &sheet, const QString &sheetFile, UserDialogs &dialogs)
{
    // Cleared first, so a missing or broken sidecar leaves none of the previous sheet's
    // shoot-offs.
    sheet.shootOffs.clear();
    const QString path = sidecarPath(sheetFile);
    const std::optional<std::optional<SheetSidecar>> read = readSidecarFile(path);
    if (!read)
        return;
    if (!*read) {
        showError(dialogs, brokenSidecarMessage(path));
        return;
    }
    sheet.shootOffs = (*read)->shootOffs;
}

ShootOffs savedShootOffs(const QString &sheetFile)
{
    const std::optional<std::optional<SheetSidecar>> read = readSidecarFile(sidecarPath(sheetFile));
    return read && *read ? (*read)->shootOffs : ShootOffs();
}

void writeSheetSidecar(const Sheet &sheet, const QString &sheetFile)
{
    const QString path = sidecarPath(sheetFile);
    // With no shoot-offs, only a readable sidecar that still holds some is rewritten (to an empty
    // list); an absent, broken or already empty one is left untouched.
    if (sheet.shootOffs.empty()) {
        const std::optional<std::optional<SheetSidecar>> read = readSidecarFile(path);
        if (!read || !*read || (*read)->shootOffs.empty())
            return;
    }
    writeFileAtomically(path, sidecarContent(SheetSidecar{sheet.shootOffs}));
}

} // namespace velquon
