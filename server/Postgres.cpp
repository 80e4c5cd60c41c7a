/*
 * Wraps libpq so that every failure becomes a std::runtime_error. Checked inspects each result,
 * the constructor and Reconnect check the link, and Run and Execute reopen a dropped link before
 * sending. Integers travel as big-endian binary values, which is PostgreSQL's binary form for
 * int2, int4 and int8.
 */
#include "Postgres.h"

#include <endian.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace {
std::string ErrorText(PGconn* conn)
{
    // A null connection means PQconnectdb could not allocate one. libpq messages end in a newline,
    // trimmed here so the text fits inside a log line.
    std::string text = conn ? PQerrorMessage(conn) : "out of memory";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

PgResult Checked(PGconn* conn, PGresult* raw)
{
    // Owned before the status check, so the result is cleared even when the throw leaves.
    PgResult result(raw);
    ExecStatusType status = PQresultStatus(raw);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throw std::runtime_error("postgresql: " + ErrorText(conn));
    return result;
}
}  // namespace

PgParam::PgParam(int64_t number) : value(8, '\0'), type(kInt8)
{
    // Binary bigint parameters are big-endian: 1 goes out as seven zero bytes followed by 01.
    uint64_t wire = htobe64(static_cast<uint64_t>(number));
    std::memcpy(value.data(), &wire, sizeof wire);
}

int64_t PgResult::Int(int row, int column) const
{
    const char* at = PQgetvalue(result_, row, column);
    // In binary results the length tells the width. A NULL has length 0 and reads as 0.
    switch (PQgetlength(result_, row, column)) {
    case 2: {
        uint16_t wire;
        std::memcpy(&wire, at, sizeof wire);
        return static_cast<int16_t>(be16toh(wire));
    }
    case 4: {
        uint32_t wire;
        std::memcpy(&wire, at, sizeof wire);
        return static_cast<int32_t>(be32toh(wire));
    }
    case 8: {
        uint64_t wire;
        std::memcpy(&wire, at, sizeof wire);
        return static_cast<int64_t>(be64toh(wire));
    }
    default:
        return 0;  // NULL
    }
}

std::string PgResult::Bytes(int row, int column) const
{
    return std::string(PQgetvalue(result_, row, column), PQgetlength(result_, row, column));
}

PgConnection::PgConnection(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str()))
{
    if (PQstatus(conn_) != CONNECTION_OK) {
        std::string text = ErrorText(conn_);
        // The constructor throws, so the destructor never runs and the handle must be freed here.
        PQfinish(conn_);
        throw std::runtime_error("cannot connect to postgresql: " + text);
    }
    // Our own notices (NOTICE: relation exists...) are no news to the log.
    Execute("SET client_min_messages = warning");
}

PgConnection::~PgConnection()
{
    PQfinish(conn_);
}

void PgConnection::Reconnect()
{
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK)
        throw std::runtime_error("postgresql connection lost: " + ErrorText(conn_));
    // PQreset opens a new session, which drops the setting made in the constructor.
    Execute("SET client_min_messages = warning");
}

PgResult PgConnection::Run(const char* sql, std::initializer_list<PgParam> params)
{
    if (PQstatus(conn_) != CONNECTION_OK)
        Reconnect();
    std::vector<Oid> types;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
    for (const PgParam& param : params) {
        types.push_back(param.type);
        values.push_back(param.value.data());
        lengths.push_back(static_cast<int>(param.value.size()));
        formats.push_back(1);
    }
    // The format 1 for each parameter and the final 1 ask for binary both ways, which is what Int
    // and Bytes decode.
    return Checked(conn_, PQexecParams(conn_, sql, static_cast<int>(values.size()), types.data(), values.data(),
                                       lengths.data(), formats.data(), 1));
}

void PgConnection::Execute(const char* sql)
{
    if (PQstatus(conn_) != CONNECTION_OK)
        Reconnect();
    Checked(conn_, PQexec(conn_, sql));
}

PgTransaction::PgTransaction(PgConnection& db) : db_(db)
{
    db_.Execute("BEGIN");
}

PgTransaction::~PgTransaction()
{
    // Calls PQexec directly rather than Execute, whose failure would throw out of a destructor.
    if (!done_)
        PQclear(PQexec(db_.Handle(), "ROLLBACK"));
}

void PgTransaction::Commit()
{
    db_.Execute("COMMIT");
    done_ = true;
}
