/*
 * Parses and prints IP addresses by hand. IPv4 is four dotted decimal numbers; IPv6 is
 * colon-separated hex groups with at most one "::" and an optional trailing IPv4 part.
 * parseHostAddress tries IPv4 first, then IPv6, and stores the bytes in network order.
 * hostAddressText prints them back, with IPv6 in its compressed lower-case form.
 */
#include "HostAddress.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

namespace obrin {

namespace {

constexpr int kIPv6Groups = 8;

// Empty parts are kept, so "1..2" gives three parts and a trailing separator an empty last part,
// which parseNumber then rejects.
std::vector<std::string_view> split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// A number of 1..maxDigits digits in the base, whole text.
std::optional<unsigned> parseNumber(std::string_view text, int base, std::size_t maxDigits)
{
    unsigned value = 0;
    // The digit limit also refuses long zero padding such as "0001" in IPv4; from_chars takes no
    // sign or prefix, and the end check refuses trailing characters.
    if (text.empty() || text.size() > maxDigits)
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::array<std::uint8_t, 4>> parseIPv4(std::string_view text)
{
    const std::vector<std::string_view> parts = split(text, '.');
    if (parts.size() != 4)
        return std::nullopt;
    std::array<std::uint8_t, 4> bytes{};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::optional<unsigned> value = parseNumber(parts[i], 10, 3);
        // Each dotted part must be 0..255; "256" fails.
        if (!value || *value > 255)
            return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(*value);
    }
    return bytes;
}

// The groups of one side of "::"; the last may be an IPv4 address, counting as two groups.
std::optional<std::vector<std::uint16_t>> parseGroups(std::string_view text, bool mayEndInIPv4)
{
    std::vector<std::uint16_t> groups;
    if (text.empty())
        return groups;
    const std::vector<std::string_view> parts = split(text, ':');
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Only the last part of a side may be IPv4, and only when that side ends the address.
        if (mayEndInIPv4 && i + 1 == parts.size() && parts[i].find('.') != std::string_view::npos) {
            const auto ipv4 = parseIPv4(parts[i]);
            if (!ipv4)
                return std::nullopt;
            groups.push_back(static_cast<std::uint16_t>((*ipv4)[0] << 8 | (*ipv4)[1]));
            groups.push_back(static_cast<std::uint16_t>((*ipv4)[2] << 8 | (*ipv4)[3]));
            continue;
        }
        const std::optional<unsigned> value = parseNumber(parts[i], 16, 4);
        if (!value)
            return std::nullopt;
        groups.push_back(static_cast<std::uint16_t>(*value));
    }
    return groups;
}

std::optional<std::array<std::uint16_t, kIPv6Groups>> parseIPv6(std::string_view text)
{
    const std::size_t gap = text.find("::");
    const bool hasGap = gap != std::string_view::npos;
    // A second "::" is an error; ":::" fails too, because the search from gap+1 finds it.
    if (hasGap && text.find("::", gap + 1) != std::string_view::npos)
        return std::nullopt;
    const auto head = parseGroups(hasGap ? text.substr(0, gap) : text, !hasGap);
    const auto tail = parseGroups(hasGap ? text.substr(gap + 2) : std::string_view(), true);
    if (!head || !tail)
        return std::nullopt;
    const std::size_t given = head->size() + tail->size();
    // With "::" at least one group must be left out, so eight given groups fail; without it,
    // exactly eight are needed. For "::1" the head has 0 groups and the tail has 1.
    if (hasGap ? given >= kIPv6Groups : given != kIPv6Groups)
        return std::nullopt;
    std::array<std::uint16_t, kIPv6Groups> groups{};
    std::copy(head->begin(), head->end(), groups.begin());
    // The tail is aligned to the end, and the groups between stay zero.
    std::copy(tail->begin(), tail->end(), groups.end() - static_cast<std::ptrdiff_t>(tail->size()));
    return groups;
}

std::string ipv6Text(const std::array<std::uint8_t, 16> &bytes)
{
    std::array<unsigned, kIPv6Groups> groups{};
    for (int i = 0; i < kIPv6Groups; ++i)
        groups[i] = unsigned(bytes[2 * i]) << 8 | bytes[2 * i + 1];
    // The longest run of two or more zero groups, the first of equals, becomes "::".
    int bestStart = -1;
    // Starting at 1 means a single zero group is never compressed.
    int bestLength = 1;
    for (int i = 0; i < kIPv6Groups;) {
        int length = 0;
        while (i + length < kIPv6Groups && groups[i + length] == 0)
            ++length;
        // A strict comparison keeps the first of runs of equal length.
        if (length > bestLength) {
            bestStart = i;
            bestLength = length;
        }
        i += length > 0 ? length : 1;
    }
    std::string text;
    char buffer[8];
    for (int i = 0; i < kIPv6Groups; ++i) {
        if (i == bestStart) {
            text += "::";
            // For groups 0,0,0,0,0,0,0,1 the run starts at 0 with length 7, so the text becomes
            // "::" followed by "1", giving "::1".
            i += bestLength - 1;
            continue;
        }
        // No colon is added right after "::", which already ends in one.
        if (!text.empty() && text.back() != ':')
            text += ':';
        // %x prints lower case without leading zeros; four hex digits fit the buffer.
        std::snprintf(buffer, sizeof buffer, "%x", groups[i]);
        text += buffer;
    }
    return text;
}

} // namespace

std::optional<HostAddress> parseHostAddress(std::string_view text)
{
    HostAddress address;
    if (const auto ipv4 = parseIPv4(text)) {
        // All 16 bytes are cleared, leaving no stale bytes beyond the first four; the family stays
        // IPv4.
        address.bytes = {};
        std::copy(ipv4->begin(), ipv4->end(), address.bytes.begin());
        return address;
    }
    const auto groups = parseIPv6(text);
    if (!groups)
        return std::nullopt;
    address.family = HostAddress::Family::IPv6;
    for (int i = 0; i < kIPv6Groups; ++i) {
        address.bytes[2 * i] = static_cast<std::uint8_t>((*groups)[i] >> 8);
        address.bytes[2 * i + 1] = static_cast<std::uint8_t>((*groups)[i] & 0xFF);
    }
    return address;
}

std::string hostAddressText(const HostAddress &address)
{
    if (address.family == HostAddress::Family::IPv6)
        return ipv6Text(address.bytes);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%u.%u.%u.%u", address.bytes[0], address.bytes[1],
                  address.bytes[2], address.bytes[3]);
    return buffer;
}

} // namespace obrin
