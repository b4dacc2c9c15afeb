#pragma once
// An IP address as the host's command line takes it: IPv4 in dotted decimal ("127.0.0.2") or
// IPv6 in its text forms ("::1", "fe80::1:2"), kept as its bytes in network order so that each
// platform's socket can take it as it is. Names such as "localhost" are not addresses here.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace obrin {

struct HostAddress {
    enum class Family { IPv4, IPv6 };

    Family family = Family::IPv4;
    std::array<std::uint8_t, 16> bytes{127, 0, 0, 1}; // IPv4 uses the first four

    static HostAddress localHost() { return {}; }

    friend bool operator==(const HostAddress &, const HostAddress &) = default;
};

std::optional<HostAddress> parseHostAddress(std::string_view text);

// "127.0.0.1"; IPv6 in its shortest form, lower case, the longest run of zero groups as "::".
std::string hostAddressText(const HostAddress &address);

} // namespace obrin
