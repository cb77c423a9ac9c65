#pragma once

#include "text/failure.h"

namespace velquon {

// The bounds of a sheet file, checked before a grid is touched, so a refused file changes
// nothing and reading stays quick whatever the file holds.

// The largest sheet file read: 16 MiB.
inline constexpr qint64 MaxSheetFileBytes = 16 * 1024 * 1024;
// The most fields a line may have.
inline constexpr int MaxSheetFields = 1024;
// The most lines a grid tool (resave, sort) reads; the score table takes fewer.
inline constexpr int MaxGridLines = 10000;

// A sheet file refused for its size or shape; not a file that could not be read, so there
// is nothing to retry.
class SheetRefused : public Failure
{
public:
    using Failure::Failure;
};

// "シートファイルが大きすぎます（最大16MB）".
class SheetFileTooLarge : public SheetRefused
{
public:
    SheetFileTooLarge();
};

// "シートの列数が多すぎます（最大1024列）".
class SheetTooWide : public SheetRefused
{
public:
    SheetTooWide();
};

// "シートの行数が多すぎます（最大N行）", N the limit that was passed.
class SheetTooLong : public SheetRefused
{
public:
    explicit SheetTooLong(int maxLines);
};

} // namespace velquon
