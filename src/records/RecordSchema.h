// The records' tables, the same on both back ends (types spelled as each
// wants them), with a version and the forward steps that reach it.
// data/records-postgresql.sql is version 1 for a database administrator.
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>

enum class TSqlDialect { Sqlite, Postgres };

// The version this program reads and writes.
constexpr int RecordsSchemaVersion = 1;

// The statements of the step from version - 1 to version.
QStringList MigrationStatements(TSqlDialect dialect, int version);

// Brings the open database to RecordsSchemaVersion in one transaction;
// processes that connect at once take turns. A database already there is
// only read (the station role may not create tables). Gives the database's
// error when a step fails, and throws ERecordStoreError for a database whose
// schema is newer than this program's.
QSqlError MigrateRecords(QSqlDatabase& db, TSqlDialect dialect);
