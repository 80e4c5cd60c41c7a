/*
 * Gives the default StoreRound, which deletes acknowledged messages and stores new ones as two
 * separate steps, and picks the storage engine. OpenStorage builds a PostgresStore only for the
 * Postgresql engine and a SqliteStore for anything else; EngineNamed accepts only the two exact
 * lowercase words.
 */
#include "Storage.h"

#include "Log.h"
#include "PostgresStore.h"
#include "SqliteStore.h"

bool Storage::StoreRound(std::vector<StoredMessage>& messages, const std::vector<int64_t>& acknowledged)
{
    bool forgotten = true;
    try {
        DeleteMessages(acknowledged);
    } catch (const std::exception& error) {
        // At worst a message is sent twice, never lost.
        LogLine("cannot delete acknowledged messages: %s", error.what());
        forgotten = false;
    }
    // Runs even when the delete failed. An exception from StoreMessages propagates, so the caller
    // gets no return value when the new messages are not stored.
    StoreMessages(messages);
    return forgotten;
}

std::unique_ptr<Storage> OpenStorage(const StorageOptions& options)
{
    if (options.engine == StorageOptions::Engine::Postgresql)
        return std::make_unique<PostgresStore>(options.database, options.node, options.nodeTimeoutSeconds);
    return std::make_unique<SqliteStore>(options.database);
}

std::optional<StorageOptions::Engine> EngineNamed(const std::string& name)
{
    if (name == "sqlite")
        return StorageOptions::Engine::Sqlite;
    if (name == "postgresql")
        return StorageOptions::Engine::Postgresql;
    return std::nullopt;
}
