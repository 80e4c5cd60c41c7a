// A fresh database and a server that tests can stop and start again on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "TestServer.h"
#include "codes.h"

class ServerFixture : public ::testing::Test {
public:
    ServerFixture()
    {
        config.listenAddress = "127.0.0.1";
        config.port = 0;
        config.storage.database = dir.File("nuvd.db");
    }

    void Start() { server = std::make_unique<RunningServer>(config); }
    void Stop() { server.reset(); }
    void Restart()
    {
        Stop();
        Start();
    }
    std::unique_ptr<TestClient> Connect() { return std::make_unique<TestClient>(server->Port()); }
    // A client that passed version and login.
    std::unique_ptr<TestClient> LoggedIn(uint32_t number, const std::string& password)
    {
        auto client = Connect();
        EXPECT_EQ(client->Login(number, password), SERVER_LOGIN_OK);
        return client;
    }

    TempDirectory dir;
    ServerConfig config;
    std::unique_ptr<RunningServer> server;
};
