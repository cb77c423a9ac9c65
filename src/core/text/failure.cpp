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

GridIndexError::GridIndexError()
    : Failure(QStringLiteral("グリッドのインデックスが範囲外です"))
{}

} // namespace velquon
