#pragma once
// What the host's server holds for all its connections: the simulation, the fault mode and its
// settings, and the counts "stats" reports. A ConnectionSession counts itself in while it lives.

#include "FaultMode.h"
#include "HostSimulation.h"

#include <cstdint>

namespace obrin {

class HostState
{
public:
    HostState(HostSimulation &simulation, FaultMode fault, int dropAfter, int delayMs,
              int floodRate, std::uint64_t seed);

    HostSimulation &simulation() { return m_simulation; }
    const HostSimulation &simulation() const { return m_simulation; }

    FaultMode faultMode() const { return m_fault; }
    void setFaultMode(FaultMode mode) { m_fault = mode; }
    int dropAfter() const { return m_dropAfter; }
    void setDropAfter(int count) { m_dropAfter = count; }
    int delayMs() const { return m_delayMs; }
    void setDelayMs(int milliseconds) { m_delayMs = milliseconds; }
    int floodRate() const { return m_floodRate; } // megabytes per second

    // The seed of the next connection's own randomness (split cuts, garbage, flood bytes).
    std::uint64_t nextConnectionSeed();

    int connectionCount() const { return m_connections; }
    void connectionOpened() { ++m_connections; }
    void connectionClosed() { --m_connections; }

    // Requests taken from all connections since the start, answered or not.
    std::uint64_t requestCount() const { return m_requestCount; }
    void countRequests(std::uint64_t count) { m_requestCount += count; }
    // Bytes the flood modes have written since the start.
    std::uint64_t floodedBytes() const { return m_floodedBytes; }
    void countFlooded(std::uint64_t bytes) { m_floodedBytes += bytes; }

private:
    HostSimulation &m_simulation;
    FaultMode m_fault;
    int m_dropAfter;
    int m_delayMs;
    int m_floodRate;
    std::uint64_t m_seed;
    std::uint64_t m_connectionsMade = 0;
    int m_connections = 0;
    std::uint64_t m_requestCount = 0;
    std::uint64_t m_floodedBytes = 0;
};

} // namespace obrin
