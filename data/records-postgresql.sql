-- QUORVANE Scales: the calibration records of a line of stations, in one
-- PostgreSQL database. For the database administrator; run it once, as a
-- role that may create roles, in the database the stations will use:
--
--     createdb scales
--     psql -v ON_ERROR_STOP=1 -d scales -f /usr/share/quorvane-scales/records-postgresql.sql
--
-- then give each station (or the line) a login in the station role, its
-- password in that station's ~/.pgpass (never in iap.ini), and register the
-- station's name with its public key (`scales-cli station-key` prints it):
--
--     CREATE ROLE station07 LOGIN PASSWORD '...' IN ROLE scales_station;
--     INSERT INTO station_logins (login, station, public_key)
--         VALUES ('station07', 'QS-3', '<64 hex digits>');
--
-- Quality staff read every record through a login in scales_quality:
--
--     CREATE ROLE quality01 LOGIN PASSWORD '...' IN ROLE scales_quality;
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
-- This is version 2 of the schema, as the console creates it in a database
-- where it may; it upgrades a database of version 1 in place (its records
-- stay as they are, unsigned). Text columns compare by code point
-- (COLLATE "C"); they hold a backslash doubled and a NUL as \0, since text
-- takes no NUL. The canonical JSON holds the record exactly; json_sha256 is
-- its SHA-256, signature its Ed25519 signature by public_key.
--
-- Every insert goes through calibration_records_check(): who inserted the
-- row (inserted_by) and when the server received it (received_ms) are the
-- server's, whatever the station sent; a row is refused whose station and
-- key are not registered for the login, whose correction (supersedes) names
-- no record of the same serial number inserted by the same login, whose
-- json_sha256 is not its JSON's, whose columns are not its JSON's, whose
-- JSON is no record or larger than 1 MiB, or whose times are impossible.
-- Only scales_admin writes station_logins.

BEGIN;

DO $$
BEGIN
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'scales_admin') THEN
        CREATE ROLE scales_admin NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'scales_station') THEN
        CREATE ROLE scales_station NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'scales_quality') THEN
        CREATE ROLE scales_quality NOLOGIN;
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

-- Version 2.
ALTER TABLE calibration_records ADD COLUMN IF NOT EXISTS signature TEXT COLLATE "C";
ALTER TABLE calibration_records ADD COLUMN IF NOT EXISTS public_key TEXT COLLATE "C";
ALTER TABLE calibration_records ADD COLUMN IF NOT EXISTS inserted_by TEXT COLLATE "C";
ALTER TABLE calibration_records ADD COLUMN IF NOT EXISTS received_ms BIGINT;

CREATE TABLE IF NOT EXISTS station_logins (
    login TEXT COLLATE "C" NOT NULL,
    station TEXT COLLATE "C" NOT NULL,
    public_key TEXT COLLATE "C" NOT NULL CHECK (public_key ~ '^[0-9a-f]{64}$'),
    PRIMARY KEY (login, station, public_key)
);

-- The same text as the console's own (src/records/RecordSchema.cpp).
CREATE OR REPLACE FUNCTION calibration_records_check() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public AS $check$
DECLARE
    j jsonb;
    verdict text;
    started bigint;
    ended bigint;
BEGIN
    NEW.inserted_by := session_user;
    NEW.received_ms := (extract(epoch FROM clock_timestamp()) * 1000)::bigint;
    IF octet_length(NEW.canonical_json) > 1048576 THEN
        RAISE EXCEPTION 'record refused: its JSON has % bytes, more than 1048576', octet_length(NEW.canonical_json)
            USING ERRCODE = 'check_violation';
    END IF;
    IF char_length(NEW.id) > 36 OR char_length(NEW.supersedes) > 36 OR char_length(NEW.serial_number) > 128
       OR char_length(NEW.operator) > 128 OR char_length(NEW.station) > 510 OR char_length(NEW.json_sha256) > 64
       OR char_length(NEW.row_sha256) > 64 OR char_length(NEW.signature) > 128 OR char_length(NEW.public_key) > 64 THEN
        RAISE EXCEPTION 'record refused: a column is longer than a record''s' USING ERRCODE = 'check_violation';
    END IF;
    IF NEW.json_sha256 IS DISTINCT FROM encode(sha256(NEW.canonical_json), 'hex') THEN
        RAISE EXCEPTION 'record refused: json_sha256 is not the SHA-256 of its JSON' USING ERRCODE = 'check_violation';
    END IF;
    IF NEW.row_sha256 !~ '^[0-9a-f]{64}$' THEN
        RAISE EXCEPTION 'record refused: row_sha256 is not a SHA-256' USING ERRCODE = 'check_violation';
    END IF;
    IF NEW.signature IS NULL OR NEW.signature !~ '^[0-9a-f]{128}$' OR NEW.public_key IS NULL
       OR NEW.public_key !~ '^[0-9a-f]{64}$' THEN
        RAISE EXCEPTION 'record refused: it is not signed' USING ERRCODE = 'check_violation';
    END IF;
    BEGIN
        j := convert_from(NEW.canonical_json, 'UTF8')::jsonb;
        IF coalesce(jsonb_typeof(j) <> 'object' OR j->>'format' NOT IN ('1', '2')
           OR jsonb_typeof(j->'id') <> 'string' OR jsonb_typeof(j->'supersedes') <> 'string'
           OR jsonb_typeof(j->'serial') <> 'string' OR jsonb_typeof(j->'operator') <> 'string'
           OR jsonb_typeof(j->'station') <> 'string' OR jsonb_typeof(j->'class') <> 'string'
           OR jsonb_typeof(j->'verdict') <> 'string' OR jsonb_typeof(j->'complete') <> 'boolean'
           OR jsonb_typeof(j->'rows') <> 'array' OR jsonb_typeof(j->'zero') <> 'object'
           OR jsonb_typeof(j->'span') <> 'object' OR j->>'verdict' NOT IN ('pass', 'fail', 'none'), true) THEN
            RAISE EXCEPTION 'not a record';
        END IF;
        started := (j->>'start_utc_ms')::bigint;
        ended := (j->>'end_utc_ms')::bigint;
    EXCEPTION WHEN others THEN
        RAISE EXCEPTION 'record refused: its JSON is not a calibration record' USING ERRCODE = 'check_violation';
    END;
    verdict := CASE WHEN NOT (j->'complete')::boolean OR j->>'verdict' = 'none' THEN 'incomplete'
                    ELSE j->>'verdict' END;
    IF NEW.id IS DISTINCT FROM j->>'id' OR coalesce(NEW.supersedes, '') IS DISTINCT FROM j->>'supersedes'
       OR NEW.serial_number IS DISTINCT FROM replace(j->>'serial', '', '\')
       OR NEW.operator IS DISTINCT FROM replace(j->>'operator', '', '\')
       OR NEW.station IS DISTINCT FROM replace(j->>'station', '', '\')
       OR NEW.accuracy_class IS DISTINCT FROM j->>'class' OR NEW.verdict IS DISTINCT FROM verdict
       OR NEW.started_ms IS DISTINCT FROM started OR NEW.ended_ms IS DISTINCT FROM ended THEN
        RAISE EXCEPTION 'record refused: its columns are not those of its JSON' USING ERRCODE = 'check_violation';
    END IF;
    IF char_length(j->>'serial') > 64 OR char_length(j->>'operator') > 64 OR char_length(j->>'station') > 255 THEN
        RAISE EXCEPTION 'record refused: a text of the record is longer than a record''s' USING ERRCODE = 'check_violation';
    END IF;
    IF coalesce(ended < started OR started < 946684800000 OR ended > NEW.received_ms + 86400000, true) THEN
        RAISE EXCEPTION 'record refused: it ends before it starts or later than the server''s clock allows'
            USING ERRCODE = 'check_violation';
    END IF;
    -- A superuser can turn this trigger off at will: who may sign for which
    -- station binds the logins that cannot.
    IF NOT (SELECT rolsuper FROM pg_roles WHERE rolname = session_user) THEN
        IF NOT EXISTS (SELECT FROM station_logins s WHERE s.login = session_user AND s.station = NEW.station) THEN
            RAISE EXCEPTION 'record refused: station "%" is not registered for login "%"', NEW.station, session_user
                USING ERRCODE = 'check_violation';
        END IF;
        IF NOT EXISTS (SELECT FROM station_logins s WHERE s.login = session_user AND s.station = NEW.station
                       AND s.public_key = NEW.public_key) THEN
            RAISE EXCEPTION 'record refused: key % is not registered for station "%" and login "%"',
                NEW.public_key, NEW.station, session_user USING ERRCODE = 'check_violation';
        END IF;
        IF NEW.supersedes IS NOT NULL AND NOT EXISTS (
               SELECT FROM calibration_records r
               WHERE r.id = NEW.supersedes AND r.serial_number = NEW.serial_number
                 AND (r.inserted_by = session_user
                      OR (r.inserted_by IS NULL AND EXISTS (SELECT FROM station_logins s
                                                            WHERE s.login = session_user AND s.station = r.station)))) THEN
            RAISE EXCEPTION 'record refused: it corrects %, which is no record of serial number % inserted by login "%"',
                NEW.supersedes, NEW.serial_number, session_user USING ERRCODE = 'check_violation';
        END IF;
    END IF;
    RETURN NEW;
END
$check$;

DROP TRIGGER IF EXISTS calibration_records_check ON calibration_records;
CREATE TRIGGER calibration_records_check BEFORE INSERT ON calibration_records
    FOR EACH ROW EXECUTE FUNCTION calibration_records_check();

INSERT INTO calibration_schema_version (version, applied_ms)
    VALUES (2, (extract(epoch FROM clock_timestamp()) * 1000)::bigint)
    ON CONFLICT (version) DO NOTHING;

ALTER TABLE calibration_schema_version OWNER TO scales_admin;
ALTER TABLE calibration_records OWNER TO scales_admin;
ALTER TABLE station_logins OWNER TO scales_admin;
-- The check reads station_logins and the records as their owner.
ALTER FUNCTION calibration_records_check() OWNER TO scales_admin;

REVOKE ALL ON calibration_schema_version, calibration_records, station_logins FROM PUBLIC;
REVOKE ALL ON calibration_schema_version, calibration_records, station_logins FROM scales_station, scales_quality;
REVOKE ALL ON FUNCTION calibration_records_check() FROM PUBLIC;
GRANT USAGE ON SCHEMA public TO scales_station, scales_quality, scales_admin;
GRANT SELECT ON calibration_schema_version, station_logins TO scales_station, scales_quality;
GRANT SELECT, INSERT ON calibration_records TO scales_station;
GRANT SELECT ON calibration_records TO scales_quality;

COMMIT;
