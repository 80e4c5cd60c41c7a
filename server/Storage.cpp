#include "Storage.h"

#include "PostgresStore.h"
#include "SqliteStore.h"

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
