#pragma once

#include "results/shootoff.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace velquon {

class Sheet;
class UserDialogs;

// What the program remembers of a sheet beyond the sheet file, kept beside it in
// "NAME.csv.velquon.json" (UTF-8 JSON), so the sheet file keeps its bytes.
struct SheetSidecar
{
    ShootOffs shootOffs;

    bool operator==(const SheetSidecar &) const = default;
};

// The limits of a sidecar file; beyond them it is broken.
inline constexpr qint64 MaxSidecarBytes = 1 << 20;
inline constexpr int MaxSidecarShootOffs = 999;
inline constexpr int MaxShootOffArchers = 999;

QString sidecarPath(const QString &sheetFile);

QByteArray sidecarContent(const SheetSidecar &sidecar);
// The sidecar the content holds, or nullopt when it is broken: not the JSON the program
// writes, beyond the limits, or with a text code page 932 cannot hold.
std::optional<SheetSidecar> parseSidecar(const QByteArray &content);

// The message that reports a broken sidecar: "<path> は読み込めないため無視しました".
QString brokenSidecarMessage(const QString &path);

// Reads the sheet's sidecar into the sheet's shoot-offs: none when there is no sidecar; a
// broken one is reported through the dialogs and ignored, never a reason to refuse the sheet.
void readSheetSidecar(Sheet &sheet, const QString &sheetFile, UserDialogs &dialogs);
// The shoot-offs the sidecar of the sheet file holds: none where there is no sidecar or a
// broken one (which a save leaves as it is when the sheet has none).
ShootOffs savedShootOffs(const QString &sheetFile);
// Writes the sheet's shoot-offs beside the sheet file just saved, through the atomic writer.
// A sheet without shoot-offs writes none where there is no sidecar, and leaves a broken one
// as it is for the operator to look at; a readable one is emptied.
void writeSheetSidecar(const Sheet &sheet, const QString &sheetFile);

} // namespace velquon
