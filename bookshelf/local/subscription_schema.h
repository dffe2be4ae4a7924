/// Prepares the SQLite file of the subscriptions, on the bookshelf thread.
#pragma once

#include <QSqlDatabase>

namespace bs::Local::Magazine {

/// Creates the tables and indexes that are missing.
bool createSchema(const QSqlDatabase& db);

/// Repairs the locations that were stored as absolute paths with a drive letter.
void makeLocationsRelative(const QSqlDatabase& db);

} // namespace bs::Local::Magazine
