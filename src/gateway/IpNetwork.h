#pragma once
#include <string>

#include "ServeSettings.h"

// Parses "1.2.3.4", "1.2.3.0/24", "::1", "fd00::/8"; false, `network` untouched, for anything else
// (a prefix beyond the address's width, host bits set behind the prefix are allowed and ignored).
bool ParseIpNetwork(const std::string& text, IpNetwork& network);
// Parses "HOST:PORT" or "[IPV6]:PORT" with a port from 1 to 65535; false, `endpoint` untouched, otherwise.
bool ParseEndpoint(const std::string& text, ServeEndpoint& endpoint);
// Whether `address` (a single address, as ParseIpNetwork gives it) lies in `network`.
bool InNetwork(const IpNetwork& address, const IpNetwork& network);
bool IsLoopback(const IpNetwork& address);
