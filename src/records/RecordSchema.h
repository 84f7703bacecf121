// The records' tables, the same on both back ends (types spelled as each
// wants them), with a version and the forward steps that reach it.
// data/records-postgresql.sql makes the same for a database administrator,
// and upgrades a database of version 1 in place.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>

enum class TSqlDialect { Sqlite, Postgres };

// The version this program reads and writes.
// 2: signatures, the station logins and the shared database's insert check.
constexpr int RecordsSchemaVersion = 2;

// The shared database's limit on a record's JSON, in bytes.
constexpr int MaxRecordJsonBytes = 1 << 20;

// The statements of the step from version - 1 to version.
QStringList MigrationStatements(TSqlDialect dialect, int version);

// The shared database's check of every insert (PL/pgSQL), as
// data/records-postgresql.sql has it too.
QString InsertCheckFunction();

// Brings the open database to RecordsSchemaVersion in one transaction;
// processes that connect at once take turns. A database already there is
// only read (the station role may not create tables). Gives the database's
// error when a step fails, and throws ERecordStoreError for a database whose
// schema is newer than this program's.
QSqlError MigrateRecords(QSqlDatabase& db, TSqlDialect dialect);
