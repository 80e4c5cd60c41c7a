// Facts about the network this client belongs to.
#pragma once

namespace Network {

constexpr const char* kProductName = "NUV";
constexpr const char* kLongName = "Network of United Versus-players";
constexpr const char* kVersion = "0.90";
constexpr long kBuild = 153;
constexpr const char* kBuildDate = "June 13th, 1998 12:02AM CST";
constexpr const char* kOwnership = "Copyright (C) 1998 The NUV developers. All rights reserved.";
constexpr const char* kWebAddress = "http://www.nuv.example/";
// The reference server is run locally by default; [Server] 1 names another.
constexpr const char* kDefaultServerHost = "localhost";

}  // namespace Network
