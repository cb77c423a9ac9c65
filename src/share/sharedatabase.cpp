#include "sharedatabase.h"

#include "pgbinary.h"
#include "shareschema.h"

#include <QUrl>
#include <QUrlQuery>

#include <libpq-fe.h>

#include <array>

namespace velquon {

namespace {

// SQLSTATE the write function raises for a tournament that is not there.
constexpr const char *NoTournamentState = "VQ001";

const QStringList &sslModes()
{
    static const QStringList modes{QStringLiteral("disable"),
                                   QStringLiteral("allow"),
                                   QStringLiteral("prefer"),
                                   QStringLiteral("require"),
                                   QStringLiteral("verify-ca"),
                                   QStringLiteral("verify-full")};
    return modes;
}

[[noreturn]] void refuseUrl(const QString &reason)
{
    throw ShareError(QStringLiteral("共有サーバーのアドレスを読めません（%1）。"
                                    "postgresql://ユーザー:パスワード@ホスト:ポート/データベース"
                                    " の形で指定してください")
                             .arg(reason),
                     false);
}

struct ResultDeleter
{
    void operator()(PGresult *result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

void ignoreNotice(void *, const char *) {}

QString missingTournament(const QString &tournament)
{
    return QStringLiteral("共有大会「%1」はサーバーにありません").arg(tournament);
}

QByteArray bytesAt(const PGresult *result, int row, int col)
{
    if (PQgetisnull(result, row, col))
        return {};
    return QByteArray(PQgetvalue(result, row, col), PQgetlength(result, row, col));
}

std::int64_t int8At(const PGresult *result, int row, int col)
{
    return pg::readInt8(PQgetvalue(result, row, col), PQgetlength(result, row, col));
}

std::int32_t int4At(const PGresult *result, int row, int col)
{
    return pg::readInt4(PQgetvalue(result, row, col), PQgetlength(result, row, col));
}

QList<QByteArray> byteaArrayAt(const PGresult *result, int row, int col)
{
    if (PQgetisnull(result, row, col))
        return {};
    return pg::readByteaArray(PQgetvalue(result, row, col), PQgetlength(result, row, col));
}

// A change that no station makes: a programming fault, refused before anything is sent.
void checkChange(const ShareChange &change)
{
    bool valid = false;
    switch (change.kind) {
    case ShareChange::Kind::Cell:
        valid = change.archer == LabelsRowId
                        ? change.col >= 0 && change.col < DistanceCount
                        : change.archer > 0 && change.col >= 0 && change.col < TableCol::Count;
        break;
    case ShareChange::Kind::Insert:
        valid = change.archer > 0 && change.cells.size() == TableCol::Count;
        break;
    case ShareChange::Kind::Delete:
        valid = change.archer > 0;
        break;
    }
    if (!valid)
        throw ShareError(QStringLiteral("共有する変更が正しくありません（選手 %1、列 %2）")
                                 .arg(change.archer)
                                 .arg(change.col),
                         false);
}

} // namespace

ShareAddress ShareAddress::fromUrl(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid())
        refuseUrl(QStringLiteral("形式が正しくありません"));
    if (url.scheme() != QLatin1String("postgresql") && url.scheme() != QLatin1String("postgres"))
        refuseUrl(QStringLiteral("postgresql:// で始まっていません"));
    if (url.hasFragment())
        refuseUrl(QStringLiteral("# 以降は使えません"));
    ShareAddress address;
    address.host = url.host(QUrl::FullyDecoded);
    if (address.host.isEmpty() || address.host.contains(QLatin1Char(',')))
        refuseUrl(QStringLiteral("ホストがありません"));
    address.port = url.port(5432);
    if (address.port <= 0)
        refuseUrl(QStringLiteral("ポート番号が正しくありません"));
    address.user = url.userName(QUrl::FullyDecoded);
    if (address.user.isEmpty())
        refuseUrl(QStringLiteral("ユーザー名がありません"));
    address.password = url.password(QUrl::FullyDecoded);
    const QString path = url.path(QUrl::FullyDecoded);
    address.database = path.mid(1);
    if (!path.startsWith(QLatin1Char('/')) || address.database.isEmpty()
        || address.database.contains(QLatin1Char('/')))
        refuseUrl(QStringLiteral("データベース名がありません"));
    const QUrlQuery query(url);
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key != QLatin1String("sslmode"))
            refuseUrl(QStringLiteral("指定 %1 は使えません").arg(key));
        if (!sslModes().contains(value))
            refuseUrl(QStringLiteral("sslmode=%1 は使えません").arg(value));
        address.sslmode = value;
    }
    return address;
}

QString ShareAddress::displayText() const
{
    const QString shownHost = host.contains(QLatin1Char(':')) ? u'[' + host + u']' : host;
    return QStringLiteral("%1@%2:%3/%4").arg(user, shownHost).arg(port).arg(database);
}

ShareError::ShareError(const QString &message, bool disconnected)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_disconnected(disconnected)
{}

struct ShareDatabase::Private
{
    PGconn *conn = nullptr;
    ShareAddress address;

    // The server's or libpq's words, on one line, never holding the password.
    QString serverText(const char *raw) const
    {
        QString text = QString::fromUtf8(raw).simplified();
        if (!address.password.isEmpty())
            text.replace(address.password, QStringLiteral("********"));
        return text;
    }

    [[noreturn]] void fail(const PGresult *result) const
    {
        const char *state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        const QByteArray sqlState(state ? state : "");
        const bool broken = PQstatus(conn) == CONNECTION_BAD || sqlState.startsWith("08")
                            || sqlState == "57P01" || sqlState == "57P02" || sqlState == "57P03";
        const char *raw = result ? PQresultErrorMessage(result) : "";
        if (!raw || !*raw)
            raw = PQerrorMessage(conn);
        throw ShareError(QStringLiteral("共有サーバー %1 との通信に失敗しました: %2")
                                 .arg(address.displayText(), serverText(raw)),
                         broken);
    }

    static bool succeeded(const Result &result)
    {
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        return status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK;
    }

    // Runs one statement with binary parameters and results, whatever comes of it.
    Result exec(const char *sql, const pg::Params &params) const
    {
        return Result(PQexecParams(conn,
                                   sql,
                                   params.count(),
                                   params.types(),
                                   params.values(),
                                   params.lengths(),
                                   params.formats(),
                                   1));
    }

    // Runs one statement; ShareError when it fails.
    Result run(const char *sql, const pg::Params &params) const
    {
        Result result = exec(sql, params);
        if (!succeeded(result))
            fail(result.get());
        return result;
    }

    // Runs constant SQL text (no value from outside in it).
    void runScript(const char *sql) const
    {
        const Result result(PQexec(conn, sql));
        if (!succeeded(result))
            fail(result.get());
    }

    static bool hasState(const PGresult *result, const char *state)
    {
        const char *got = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        return got && qstrcmp(got, state) == 0;
    }

    // Like run(), but a statement the server refused gives its result back in *failed (and
    // null) for the caller to name; a broken connection still raises ShareError.
    Result tryRun(const char *sql, const pg::Params &params, Result *failed) const
    {
        Result result = exec(sql, params);
        if (succeeded(result))
            return result;
        if (PQstatus(conn) == CONNECTION_BAD || !result)
            fail(result.get());
        *failed = std::move(result);
        return {};
    }

    std::int64_t tournamentId(const QString &tournament) const
    {
        pg::Params params;
        params.text(tournament);
        const Result result = run("SELECT id FROM velquon_tournaments WHERE name = $1", params);
        if (PQntuples(result.get()) != 1)
            throw ShareError(missingTournament(tournament), false);
        return int8At(result.get(), 0, 0);
    }
};

ShareDatabase::ShareDatabase(const ShareAddress &address)
    : d(std::make_unique<Private>())
{
    d->address = address;
    const QByteArray host = address.host.toUtf8();
    const QByteArray port = QByteArray::number(address.port);
    const QByteArray database = address.database.toUtf8();
    const QByteArray user = address.user.toUtf8();
    const QByteArray password = address.password.toUtf8();
    const QByteArray sslmode = address.sslmode.toUtf8();
    // The keywords are passed one by one, never pasted into a connection string. Without a
    // password libpq takes it from PGPASSWORD or ~/.pgpass. The keepalives notice a dead
    // server within about 20 s instead of the system's two hours.
    std::vector<const char *> keys{"host",
                                   "port",
                                   "dbname",
                                   "user",
                                   "sslmode",
                                   "gssencmode",
                                   "client_encoding",
                                   "application_name",
                                   "connect_timeout",
                                   "keepalives_idle",
                                   "keepalives_interval",
                                   "keepalives_count"};
    std::vector<const char *> values{host.constData(),
                                     port.constData(),
                                     database.constData(),
                                     user.constData(),
                                     sslmode.constData(),
                                     "disable",
                                     "UTF8",
                                     "velquon",
                                     "10",
                                     "10",
                                     "3",
                                     "3"};
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(password.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    d->conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!d->conn)
        throw ShareError(QStringLiteral("共有サーバーに接続するメモリがありません"), true);
    if (PQstatus(d->conn) != CONNECTION_OK) {
        // A server that asked for a password, or refused the one given, was reached: going
        // on offline would not help, the operator has to change the connection.
        const bool refusedLogin
                = PQconnectionNeedsPassword(d->conn) || PQconnectionUsedPassword(d->conn);
        const QString message
                = QStringLiteral("共有サーバー %1 に接続できません: %2")
                          .arg(address.displayText(), d->serverText(PQerrorMessage(d->conn)));
        PQfinish(d->conn);
        d->conn = nullptr;
        throw ShareError(message, !refusedLogin);
    }
    PQsetNoticeProcessor(d->conn, ignoreNotice, nullptr);
}

ShareDatabase::~ShareDatabase()
{
    if (d->conn)
        PQfinish(d->conn);
}

void ShareDatabase::ensureSchema()
{
    // One station at a time creates or updates the tables (an advisory lock of the
    // transaction); the others find them made.
    d->runScript("BEGIN");
    try {
        d->runScript("SELECT pg_advisory_xact_lock(1987011131)");
        const Result found
                = d->run("SELECT CASE WHEN to_regclass('velquon_schema') IS NULL THEN 0 ELSE 1 END",
                         pg::Params());
        int version = 0;
        if (int4At(found.get(), 0, 0) == 1) {
            const Result current
                    = d->run("SELECT coalesce(max(version), 0) FROM velquon_schema", pg::Params());
            version = int4At(current.get(), 0, 0);
        }
        if (version < ShareSchemaVersion) {
            d->runScript(shareSchemaScript());
            pg::Params params;
            params.int4(ShareSchemaVersion);
            d->run("DELETE FROM velquon_schema", pg::Params());
            d->run("INSERT INTO velquon_schema (version) VALUES ($1)", params);
        }
        d->runScript("COMMIT");
    } catch (...) {
        if (PQstatus(d->conn) == CONNECTION_OK)
            Result(PQexec(d->conn, "ROLLBACK"));
        throw;
    }
}

QStringList ShareDatabase::tournaments()
{
    Result failed;
    const Result result = d->tryRun(
            "SELECT name FROM velquon_tournaments ORDER BY name", pg::Params(), &failed);
    if (!result) {
        // No one has shared a tournament on this server yet: no tables, no tournaments.
        if (Private::hasState(failed.get(), "42P01"))
            return {};
        d->fail(failed.get());
    }
    QStringList names;
    for (int row = 0; row < PQntuples(result.get()); ++row)
        names << QString::fromUtf8(bytesAt(result.get(), row, 0));
    return names;
}

void ShareDatabase::upload(const QString &tournament, const SharedSheet &sheet)
{
    if (sheet.ids.size() != sheet.rows.size())
        throw ShareError(QStringLiteral("共有する選手の数と行の数が合いません"), false);
    QList<QByteArray> cells;
    cells.reserve(qsizetype(sheet.rows.size()) * TableCol::Count);
    for (std::size_t i = 0; i < sheet.rows.size(); ++i) {
        const QList<QByteArray> &row = sheet.rows[i];
        if (sheet.ids[i] <= 0 || row.size() != TableCol::Count)
            throw ShareError(QStringLiteral("共有する %1 行目の選手が正しくありません").arg(i + 1),
                             false);
        cells.append(row);
    }
    pg::Params params;
    params.text(tournament);
    params.int8Array(sheet.ids);
    params.byteaArray(cells);
    params.int4(TableCol::Count);
    params.byteaArray(QList<QByteArray>(sheet.labels.begin(), sheet.labels.end()));
    Result failed;
    if (d->tryRun("SELECT velquon_upload($1, $2, $3, $4, $5)", params, &failed))
        return;
    const char *constraint = PQresultErrorField(failed.get(), PG_DIAG_CONSTRAINT_NAME);
    if (constraint && qstrcmp(constraint, "velquon_tournaments_name_key") == 0)
        throw ShareError(QStringLiteral("共有大会「%1」はすでにサーバーにあります").arg(tournament),
                         false);
    d->fail(failed.get());
}

SharedSheet ShareDatabase::download(const QString &tournament)
{
    pg::Params params;
    params.text(tournament);
    // One statement, so the archers, labels and last change number come from one snapshot.
    const Result result
            = d->run("SELECT t.seq, a.id, a.cells FROM velquon_tournaments t"
                     " LEFT JOIN velquon_archers a ON a.tournament = t.id AND NOT a.deleted"
                     " WHERE t.name = $1 ORDER BY a.id <> -1, a.position, a.id",
                     params);
    const int rows = PQntuples(result.get());
    if (rows == 0)
        throw ShareError(missingTournament(tournament), false);
    SharedSheet sheet;
    sheet.labels = {"A", "B", "C", "D"};
    sheet.seq = int8At(result.get(), 0, 0);
    for (int row = 0; row < rows; ++row) {
        if (PQgetisnull(result.get(), row, 1))
            continue;
        const ArcherId id = int8At(result.get(), row, 1);
        QList<QByteArray> cells = byteaArrayAt(result.get(), row, 2);
        if (id == LabelsRowId) {
            for (int d = 0; d < DistanceCount && d < cells.size(); ++d)
                sheet.labels[d] = cells[d];
            continue;
        }
        cells.resize(TableCol::Count);
        sheet.ids.push_back(id);
        sheet.rows.push_back(std::move(cells));
    }
    return sheet;
}

std::vector<ShareOutcome> ShareDatabase::write(const QString &tournament,
                                               std::span<const ShareChange> changes,
                                               const QString &station)
{
    if (changes.empty())
        return {};
    std::vector<std::int32_t> kinds;
    std::vector<std::int64_t> archers;
    std::vector<std::int32_t> cols;
    std::vector<std::int64_t> afters;
    QList<QByteArray> olds;
    QList<QByteArray> news;
    QList<QByteArray> cells;
    for (const ShareChange &change : changes) {
        checkChange(change);
        kinds.push_back(std::int32_t(change.kind));
        archers.push_back(change.archer);
        cols.push_back(change.col);
        afters.push_back(change.after);
        olds.append(change.oldValue);
        news.append(change.newValue);
        if (change.kind == ShareChange::Kind::Insert)
            cells.append(change.cells);
    }
    pg::Params params;
    params.text(tournament);
    params.text(station);
    params.int4Array(kinds);
    params.int8Array(archers);
    params.int4Array(cols);
    params.byteaArray(olds);
    params.byteaArray(news);
    params.int8Array(afters);
    params.byteaArray(cells);
    params.int4(TableCol::Count);
    Result failed;
    const Result result = d->tryRun(
            "SELECT r_kind, r_seq, r_current FROM velquon_write($1, $2, $3, $4, $5, $6, $7, $8,"
            " $9, $10)",
            params,
            &failed);
    if (!result) {
        if (Private::hasState(failed.get(), NoTournamentState))
            throw ShareError(missingTournament(tournament), false);
        d->fail(failed.get());
    }
    if (PQntuples(result.get()) != int(changes.size()))
        throw pg::FormatError();
    // The changes are committed; this commit returns once they are on the disk too.
    d->run("SELECT velquon_flush()", pg::Params());
    std::vector<ShareOutcome> outcomes;
    outcomes.reserve(changes.size());
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        ShareOutcome outcome;
        outcome.kind = ShareOutcome::Kind(int4At(result.get(), row, 0));
        outcome.seq = int8At(result.get(), row, 1);
        outcome.current = bytesAt(result.get(), row, 2);
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

std::vector<ShareChange>
ShareDatabase::changesSince(const QString &tournament, std::int64_t seq, int limit)
{
    pg::Params params;
    params.text(tournament);
    params.int8(seq);
    params.int4(limit);
    const Result result
            = d->run("SELECT c.seq, c.station, c.kind::integer, c.archer, c.col, c.old_value,"
                     " c.new_value, c.after_archer, c.cells"
                     " FROM velquon_changes c JOIN velquon_tournaments t ON t.id = c.tournament"
                     " WHERE t.name = $1 AND c.seq > $2 ORDER BY c.seq LIMIT $3",
                     params);
    std::vector<ShareChange> changes;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        ShareChange change;
        change.seq = int8At(result.get(), row, 0);
        change.station = QString::fromUtf8(bytesAt(result.get(), row, 1));
        change.kind = ShareChange::Kind(int4At(result.get(), row, 2));
        change.archer = int8At(result.get(), row, 3);
        change.col = int4At(result.get(), row, 4);
        change.oldValue = bytesAt(result.get(), row, 5);
        change.newValue = bytesAt(result.get(), row, 6);
        change.after = int8At(result.get(), row, 7);
        change.cells = byteaArrayAt(result.get(), row, 8);
        changes.push_back(std::move(change));
    }
    return changes;
}

int ShareDatabase::conflictCount(const QString &tournament)
{
    pg::Params params;
    params.int8(d->tournamentId(tournament));
    const Result result = d->run(
            "SELECT count(*) FROM velquon_history WHERE tournament = $1 AND kind = 0", params);
    return int(int8At(result.get(), 0, 0));
}

std::vector<ShareConflict> ShareDatabase::conflicts(const QString &tournament)
{
    pg::Params params;
    params.int8(d->tournamentId(tournament));
    const Result result = d->run("SELECT kind::integer, archer, col, kept, refused, station"
                                 " FROM velquon_history WHERE tournament = $1 ORDER BY id",
                                 params);
    std::vector<ShareConflict> history;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        ShareConflict entry;
        entry.gone = int4At(result.get(), row, 0) == 1;
        entry.archer = int8At(result.get(), row, 1);
        entry.col = int4At(result.get(), row, 2);
        entry.kept = bytesAt(result.get(), row, 3);
        entry.refused = bytesAt(result.get(), row, 4);
        entry.station = QString::fromUtf8(bytesAt(result.get(), row, 5));
        history.push_back(std::move(entry));
    }
    return history;
}

void ShareDatabase::listen(const QString &tournament)
{
    // The channel is named from the tournament's number, never from its name.
    const QByteArray channel = "velquon_" + QByteArray::number(d->tournamentId(tournament));
    d->runScript(QByteArray("UNLISTEN *; LISTEN \"" + channel + '"').constData());
}

int ShareDatabase::socket() const
{
    return PQsocket(d->conn);
}

bool ShareDatabase::takeNotified()
{
    // A server that stops says so before it closes the connection: either ends it here.
    if (!PQconsumeInput(d->conn) || PQstatus(d->conn) == CONNECTION_BAD)
        throw ShareError(
                QStringLiteral("共有サーバー %1 との接続が切れました: %2")
                        .arg(d->address.displayText(), d->serverText(PQerrorMessage(d->conn))),
                true);
    bool notified = false;
    while (PGnotify *notify = PQnotifies(d->conn)) {
        notified = true;
        PQfreemem(notify);
    }
    return notified;
}

} // namespace velquon
