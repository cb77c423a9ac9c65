/*
 * Failure keeps its message together with the UTF-8 bytes of it, so what() returns a pointer that
 * lives as long as the object; ConversionError shows the cell through visibleCp932.
 */
#include "failure.h"

#include "cp932.h"

namespace velquon {

Failure::Failure(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{}

ConversionError::ConversionError(const QByteArray &text)
    : Failure(QStringLiteral("'%1' は整数ではありません").arg(visibleCp932(text)))
{}

FileOpenError::FileOpenError(const QString &fileName)
    : Failure(QStringLiteral("ファイル %1 は開けません").arg(fileName))
{}

GridIndexError::GridIndexError()
    : Failure(QStringLiteral("グリッドのインデックスが範囲外です"))
{}

} // namespace velquon
