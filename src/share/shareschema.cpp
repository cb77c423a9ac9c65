#include "shareschema.h"

namespace velquon {

// Tables:
// - velquon_tournaments: one row per shared tournament; seq is the last change's number, and
//   the row's lock (FOR UPDATE) serialises the writers of a tournament, so change numbers are
//   handed out in commit order.
// - velquon_archers: the archers (cells: the score table row's bytes, one bytea per column),
//   ordered by position; a deleted archer stays, marked, so a late change to it is recognised.
//   The row with id -1 holds the distance labels.
// - velquon_changes: every applied change, in order (seq), for the stations to follow.
// - velquon_history: every change refused (kind 0: the cell held another value, kind 1: the
//   archer was deleted), with the value the database kept and the one it refused.
//
//
// velquon_write applies a batch of changes in the caller's transaction (one statement, so one
// round trip) and notifies the channel velquon_<tournament id>, which goes out on commit.
// Its commit does not wait for the disk while the tournament is locked, which would let one
// station write per disk flush: the station's next transaction (velquon_flush) waits for it,
// beside the other stations' (one flush of the log serves all of them), so the change is on
// the disk before the station hears it was written.
// Change kinds: 0 cell, 1 insert, 2 delete. Outcomes: 0 applied, 1 conflict, 2 gone.
const char *shareSchemaScript()
{
    return R"sql(
CREATE TABLE IF NOT EXISTS velquon_schema (
    version integer NOT NULL
);
CREATE TABLE IF NOT EXISTS velquon_tournaments (
    id bigserial PRIMARY KEY,
    name text NOT NULL UNIQUE,
    seq bigint NOT NULL DEFAULT 0,
    created timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE IF NOT EXISTS velquon_archers (
    tournament bigint NOT NULL REFERENCES velquon_tournaments (id) ON DELETE CASCADE,
    id bigint NOT NULL,
    position numeric NOT NULL,
    cells bytea[] NOT NULL,
    deleted boolean NOT NULL DEFAULT false,
    PRIMARY KEY (tournament, id)
);
CREATE INDEX IF NOT EXISTS velquon_archers_order ON velquon_archers (tournament, position);
CREATE TABLE IF NOT EXISTS velquon_changes (
    tournament bigint NOT NULL REFERENCES velquon_tournaments (id) ON DELETE CASCADE,
    seq bigint NOT NULL,
    station text NOT NULL,
    kind smallint NOT NULL,
    archer bigint NOT NULL,
    col integer NOT NULL,
    old_value bytea,
    new_value bytea,
    after_archer bigint NOT NULL DEFAULT 0,
    cells bytea[],
    at timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (tournament, seq)
);
CREATE TABLE IF NOT EXISTS velquon_history (
    id bigserial PRIMARY KEY,
    tournament bigint NOT NULL REFERENCES velquon_tournaments (id) ON DELETE CASCADE,
    kind smallint NOT NULL,
    archer bigint NOT NULL,
    col integer NOT NULL,
    kept bytea,
    refused bytea NOT NULL,
    station text NOT NULL,
    at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS velquon_history_tournament ON velquon_history (tournament);

CREATE OR REPLACE FUNCTION velquon_upload(p_name text, p_ids bigint[], p_cells bytea[],
                                          p_width integer, p_labels bytea[])
RETURNS bigint LANGUAGE plpgsql AS $fn$
DECLARE
    tid bigint;
BEGIN
    INSERT INTO velquon_tournaments (name) VALUES (p_name) RETURNING id INTO tid;
    INSERT INTO velquon_archers (tournament, id, position, cells)
        SELECT tid, p_ids[i], i, p_cells[(i - 1) * p_width + 1 : i * p_width]
        FROM generate_series(1, coalesce(array_length(p_ids, 1), 0)) AS i;
    INSERT INTO velquon_archers (tournament, id, position, cells) VALUES (tid, -1, 0, p_labels);
    RETURN tid;
END
$fn$;

CREATE OR REPLACE FUNCTION velquon_write(p_tournament text, p_station text, p_kinds integer[],
                                         p_archers bigint[], p_cols integer[], p_olds bytea[],
                                         p_news bytea[], p_afters bigint[], p_cells bytea[],
                                         p_width integer)
RETURNS TABLE (r_kind integer, r_seq bigint, r_current bytea) LANGUAGE plpgsql AS $fn$
DECLARE
    tid bigint;
    last_seq bigint;
    first_seq bigint;
    i integer;
    cur bytea;
    gone boolean;
    pos numeric;
    next_pos numeric;
    row_cells bytea[];
    cell_at integer := 0;
BEGIN
    -- The tournament's lock is held until the commit: the commit does not wait for the disk
    -- here, the caller's next transaction does (velquon_flush).
    PERFORM set_config('synchronous_commit', 'off', true);
    SELECT t.id, t.seq INTO tid, last_seq FROM velquon_tournaments t
        WHERE t.name = p_tournament FOR NO KEY UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'no shared tournament' USING ERRCODE = 'VQ001';
    END IF;
    first_seq := last_seq;
    FOR i IN 1 .. coalesce(array_length(p_kinds, 1), 0) LOOP
        r_seq := 0;
        r_current := NULL;
        IF p_kinds[i] = 0 THEN
            SELECT a.cells[p_cols[i] + 1], a.deleted INTO cur, gone FROM velquon_archers a
                WHERE a.tournament = tid AND a.id = p_archers[i];
            IF NOT FOUND OR gone THEN
                INSERT INTO velquon_history (tournament, kind, archer, col, kept, refused, station)
                    VALUES (tid, 1, p_archers[i], p_cols[i], cur, p_news[i], p_station);
                r_kind := 2;
                RETURN NEXT;
                CONTINUE;
            END IF;
            cur := coalesce(cur, '\x'::bytea);
            IF cur <> p_olds[i] AND cur <> p_news[i] THEN
                INSERT INTO velquon_history (tournament, kind, archer, col, kept, refused, station)
                    VALUES (tid, 0, p_archers[i], p_cols[i], cur, p_news[i], p_station);
                r_kind := 1;
                r_current := cur;
                RETURN NEXT;
                CONTINUE;
            END IF;
            IF cur <> p_news[i] THEN
                UPDATE velquon_archers SET cells[p_cols[i] + 1] = p_news[i]
                    WHERE tournament = tid AND id = p_archers[i];
            END IF;
            last_seq := last_seq + 1;
            INSERT INTO velquon_changes (tournament, seq, station, kind, archer, col, old_value,
                                         new_value)
                VALUES (tid, last_seq, p_station, 0, p_archers[i], p_cols[i], p_olds[i],
                        p_news[i]);
        ELSIF p_kinds[i] = 1 THEN
            row_cells := p_cells[cell_at + 1 : cell_at + p_width];
            cell_at := cell_at + p_width;
            PERFORM 1 FROM velquon_archers a WHERE a.tournament = tid AND a.id = p_archers[i];
            IF NOT FOUND THEN
                IF p_afters[i] = 0 THEN
                    SELECT coalesce(min(a.position), 1) - 1 INTO pos FROM velquon_archers a
                        WHERE a.tournament = tid AND a.id <> -1;
                ELSE
                    SELECT a.position INTO pos FROM velquon_archers a
                        WHERE a.tournament = tid AND a.id = p_afters[i] AND a.id <> -1
                              AND NOT a.deleted;
                    IF FOUND THEN
                        SELECT min(a.position) INTO next_pos FROM velquon_archers a
                            WHERE a.tournament = tid AND a.id <> -1 AND a.position > pos;
                        pos := CASE WHEN next_pos IS NULL THEN pos + 1
                                    ELSE (pos + next_pos) * 0.5 END;
                    ELSE
                        SELECT coalesce(max(a.position), 0) + 1 INTO pos FROM velquon_archers a
                            WHERE a.tournament = tid AND a.id <> -1;
                    END IF;
                END IF;
                INSERT INTO velquon_archers (tournament, id, position, cells)
                    VALUES (tid, p_archers[i], pos, row_cells);
            END IF;
            last_seq := last_seq + 1;
            INSERT INTO velquon_changes (tournament, seq, station, kind, archer, col,
                                         after_archer, cells)
                VALUES (tid, last_seq, p_station, 1, p_archers[i], -1, p_afters[i], row_cells);
        ELSE
            UPDATE velquon_archers SET deleted = true
                WHERE tournament = tid AND id = p_archers[i];
            last_seq := last_seq + 1;
            INSERT INTO velquon_changes (tournament, seq, station, kind, archer, col)
                VALUES (tid, last_seq, p_station, 2, p_archers[i], -1);
        END IF;
        r_kind := 0;
        r_seq := last_seq;
        RETURN NEXT;
    END LOOP;
    IF last_seq > first_seq THEN
        UPDATE velquon_tournaments SET seq = last_seq WHERE id = tid;
        PERFORM pg_notify('velquon_' || tid, last_seq::text);
    END IF;
END
$fn$;

-- A transaction of its own that writes a record to the log (an empty message, no table) and
-- so, at its commit, waits for the log on the disk up to there: every change committed before
-- it, without locking anything the writers lock.
CREATE OR REPLACE FUNCTION velquon_flush()
RETURNS void LANGUAGE sql AS $fn$
    SELECT pg_logical_emit_message(true, 'velquon', '') IS NOT NULL;
$fn$;
)sql";
}

} // namespace velquon
