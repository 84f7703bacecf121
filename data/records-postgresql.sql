-- QUORVANE Scales: the calibration records of a line of stations, in one
-- PostgreSQL database. For the database administrator; run it once, as a
-- role that may create roles, in the database the stations will use:
--
--     createdb scales
--     psql -v ON_ERROR_STOP=1 -d scales -f /usr/share/quorvane-scales/records-postgresql.sql
--
-- then give each station (or the line) a login in the station role, its
-- password in that station's ~/.pgpass (never in iap.ini):
--
--     CREATE ROLE station07 LOGIN PASSWORD '...' IN ROLE scales_station;
--
-- and in each station's iap.ini:
--
--     [RECORDS]
--     DATABASE=host=db.line3 dbname=scales user=station07 sslmode=verify-full
--
-- The station role may add records and read them, nothing else: no UPDATE,
-- no DELETE. A correction is a new record naming the one it supersedes.
-- scales_admin owns the tables. Running the script again changes nothing
-- but the grants.
--
-- This is version 1 of the schema, as the console creates it in a database
-- where it may; a console finding version 1 here creates nothing. Text
-- columns compare by code point (COLLATE "C"); they hold a backslash doubled
-- and a NUL as \0, since text takes no NUL. The canonical JSON holds the
-- record exactly; json_sha256 is its SHA-256, row_sha256 a digest of the
-- other columns, both checked when the console reads a record.

BEGIN;

DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'scales_admin') THEN
        CREATE ROLE scales_admin NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'scales_station') THEN
        CREATE ROLE scales_station NOLOGIN;
    END IF;
END
$$;

CREATE TABLE IF NOT EXISTS calibration_schema_version (
    version INTEGER PRIMARY KEY,
    applied_ms BIGINT NOT NULL
);

CREATE TABLE IF NOT EXISTS calibration_records (
    id TEXT COLLATE "C" PRIMARY KEY,
    supersedes TEXT COLLATE "C",
    serial_number TEXT COLLATE "C" NOT NULL,
    operator TEXT COLLATE "C" NOT NULL,
    station TEXT COLLATE "C" NOT NULL,
    accuracy_class TEXT COLLATE "C" NOT NULL CHECK (accuracy_class IN ('III', 'IIII')),
    verdict TEXT COLLATE "C" NOT NULL CHECK (verdict IN ('pass', 'fail', 'incomplete')),
    started_ms BIGINT NOT NULL,
    ended_ms BIGINT NOT NULL,
    canonical_json BYTEA NOT NULL,
    json_sha256 TEXT COLLATE "C" NOT NULL,
    row_sha256 TEXT COLLATE "C" NOT NULL
);

CREATE INDEX IF NOT EXISTS calibration_records_serial ON calibration_records (serial_number, started_ms, id);
CREATE INDEX IF NOT EXISTS calibration_records_started ON calibration_records (started_ms, id);

INSERT INTO calibration_schema_version (version, applied_ms)
    VALUES (1, (extract(epoch FROM clock_timestamp()) * 1000)::bigint)
    ON CONFLICT (version) DO NOTHING;

ALTER TABLE calibration_schema_version OWNER TO scales_admin;
ALTER TABLE calibration_records OWNER TO scales_admin;

REVOKE ALL ON calibration_schema_version, calibration_records FROM PUBLIC;
REVOKE ALL ON calibration_schema_version, calibration_records FROM scales_station;
GRANT USAGE ON SCHEMA public TO scales_station, scales_admin;
GRANT SELECT ON calibration_schema_version TO scales_station;
GRANT SELECT, INSERT ON calibration_records TO scales_station;

COMMIT;
