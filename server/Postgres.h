// Thin owners of a libpq connection and of a query result. Parameters go
// out and results come back in binary form, so texts need no escaping and
// byte strings of any content survive. Failures throw std::runtime_error
// with PostgreSQL's own text.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <initializer_list>
#include <string>

// One query parameter: an integer (sent as bigint), a byte string (bytea)
// or a text.
struct PgParam {
    PgParam(int64_t number);
    PgParam(uint32_t number) : PgParam(static_cast<int64_t>(number)) {}
    PgParam(int number) : PgParam(static_cast<int64_t>(number)) {}
    PgParam(const std::string& bytes) : value(bytes), type(kBytea) {}
    static PgParam Text(const std::string& text) { return PgParam(text, kText); }

    static constexpr unsigned kInt8 = 20;
    static constexpr unsigned kBytea = 17;
    static constexpr unsigned kText = 25;
    std::string value;
    unsigned type;

private:
    PgParam(const std::string& text, unsigned oid) : value(text), type(oid) {}
};

class PgResult {
public:
    explicit PgResult(PGresult* result) : result_(result) {}
    ~PgResult() { PQclear(result_); }
    PgResult(PgResult&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;
    PgResult& operator=(PgResult&&) = delete;

    int Rows() const { return PQntuples(result_); }
    bool IsNull(int row, int column) const { return PQgetisnull(result_, row, column); }
    // smallint, integer or bigint columns.
    int64_t Int(int row, int column) const;
    // bytea or text columns, as they are.
    std::string Bytes(int row, int column) const;

private:
    PGresult* result_;
};

class PgConnection {
public:
    explicit PgConnection(const std::string& conninfo);
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    PgResult Run(const char* sql, std::initializer_list<PgParam> params = {});
    // Several statements without parameters.
    void Execute(const char* sql);
    PGconn* Handle() const { return conn_; }

private:
    // A connection the server dropped is opened again before the next query.
    void Reconnect();

    PGconn* conn_ = nullptr;
};

// Groups statements into one transaction; rolls back unless committed.
class PgTransaction {
public:
    explicit PgTransaction(PgConnection& db);
    ~PgTransaction();
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;
    void Commit();

private:
    PgConnection& db_;
    bool done_ = false;
};
