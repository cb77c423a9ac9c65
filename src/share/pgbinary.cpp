#include "pgbinary.h"

#include <QtEndian>

namespace velquon::pg {

namespace {

void putInt32(QByteArray &out, std::int32_t value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

void putInt64(QByteArray &out, std::int64_t value)
{
    char bytes[8];
    qToBigEndian(value, bytes);
    out.append(bytes, 8);
}

// The array header: one dimension of `count` elements from index 1 (none for an empty array).
QByteArray arrayHeader(Oid element, qsizetype count)
{
    QByteArray out;
    putInt32(out, count > 0 ? 1 : 0);
    putInt32(out, 0); // no NULL element
    putInt32(out, std::int32_t(element));
    if (count > 0) {
        putInt32(out, std::int32_t(count));
        putInt32(out, 1);
    }
    return out;
}

std::int32_t int32At(const char *data, int length, int offset)
{
    if (offset < 0 || length - offset < 4)
        throw FormatError{};
    return qFromBigEndian<std::int32_t>(data + offset);
}

} // namespace

FormatError::FormatError()
    : ShareError(QStringLiteral("共有サーバーの応答が読めません"), false)
{}

void Params::add(Oid type, QByteArray value)
{
    m_types.push_back(type);
    m_lengths.push_back(int(value.size()));
    m_formats.push_back(1);
    // A QByteArray keeps its buffer when moved, so the pointer stays valid as the list grows.
    m_values.push_back(std::move(value));
    m_pointers.push_back(m_values.back().constData());
}

void Params::text(const QString &value)
{
    add(TextOid, value.toUtf8());
}

void Params::int8(std::int64_t value)
{
    QByteArray out;
    putInt64(out, value);
    add(Int8Oid, out);
}

void Params::int4(std::int32_t value)
{
    QByteArray out;
    putInt32(out, value);
    add(Int4Oid, out);
}

void Params::bytea(const QByteArray &value)
{
    add(ByteaOid, value);
}

void Params::int4Array(std::span<const std::int32_t> values)
{
    QByteArray out = arrayHeader(Int4Oid, qsizetype(values.size()));
    for (const std::int32_t value : values) {
        putInt32(out, 4);
        putInt32(out, value);
    }
    add(Int4ArrayOid, out);
}

void Params::int8Array(std::span<const std::int64_t> values)
{
    QByteArray out = arrayHeader(Int8Oid, qsizetype(values.size()));
    for (const std::int64_t value : values) {
        putInt32(out, 8);
        putInt64(out, value);
    }
    add(Int8ArrayOid, out);
}

void Params::byteaArray(const QList<QByteArray> &values)
{
    qsizetype size = 20;
    for (const QByteArray &value : values)
        size += 4 + value.size();
    QByteArray out = arrayHeader(ByteaOid, values.size());
    out.reserve(size);
    for (const QByteArray &value : values) {
        putInt32(out, std::int32_t(value.size()));
        out.append(value);
    }
    add(ByteaArrayOid, out);
}

std::int64_t readInt8(const char *data, int length)
{
    if (length != 8)
        throw FormatError{};
    return qFromBigEndian<std::int64_t>(data);
}

std::int32_t readInt4(const char *data, int length)
{
    if (length != 4)
        throw FormatError{};
    return qFromBigEndian<std::int32_t>(data);
}

QList<QByteArray> readByteaArray(const char *data, int length)
{
    const std::int32_t dimensions = int32At(data, length, 0);
    if (dimensions == 0)
        return {};
    if (dimensions != 1 || std::uint32_t(int32At(data, length, 8)) != ByteaOid)
        throw FormatError{};
    const std::int32_t count = int32At(data, length, 12);
    if (count < 0 || count > length / 4)
        throw FormatError{};
    QList<QByteArray> values;
    values.reserve(count);
    int offset = 20;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t size = int32At(data, length, offset);
        offset += 4;
        if (size < 0) { // NULL
            values.append(QByteArray());
            continue;
        }
        if (size > length - offset)
            throw FormatError{};
        values.append(QByteArray(data + offset, size));
        offset += size;
    }
    return values;
}

} // namespace velquon::pg
