#pragma once

#include "sharedatabase.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

// PostgreSQL's binary wire format for the few types the shared tables use: parameters are
// sent and results read in it, so cells travel as their exact bytes and no value is ever
// pasted into the text of a query.
namespace velquon::pg {

using Oid = unsigned int;
inline constexpr Oid ByteaOid = 17;
inline constexpr Oid Int8Oid = 20;
inline constexpr Oid Int4Oid = 23;
inline constexpr Oid TextOid = 25;
inline constexpr Oid Int4ArrayOid = 1007;
inline constexpr Oid ByteaArrayOid = 1001;
inline constexpr Oid Int8ArrayOid = 1016;

// The parameters of one query, in the binary format.
class Params
{
public:
    void text(const QString &value);
    void int8(std::int64_t value);
    void int4(std::int32_t value);
    void bytea(const QByteArray &value);
    void int4Array(std::span<const std::int32_t> values);
    void int8Array(std::span<const std::int64_t> values);
    void byteaArray(const QList<QByteArray> &values);

    int count() const { return int(m_values.size()); }
    const Oid *types() const { return m_types.data(); }
    const char *const *values() const { return m_pointers.data(); }
    const int *lengths() const { return m_lengths.data(); }
    const int *formats() const { return m_formats.data(); }

private:
    void add(Oid type, QByteArray value);

    std::vector<QByteArray> m_values;
    std::vector<Oid> m_types;
    std::vector<const char *> m_pointers;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;
};

// A result of the wrong shape: "共有サーバーの応答が読めません".
class FormatError : public ShareError
{
public:
    FormatError();
};

// Reading binary results; each raises FormatError on a value of the wrong shape.
std::int64_t readInt8(const char *data, int length);
std::int32_t readInt4(const char *data, int length);
// A one-dimensional array of bytea (NULL elements read as empty), or an empty array.
QList<QByteArray> readByteaArray(const char *data, int length);

} // namespace velquon::pg
