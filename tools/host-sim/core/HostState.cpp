/*
 * Builds the state shared by all connections and derives a distinct seed for each new connection.
 */
#include "HostState.h"

#include "Random.h"

namespace obrin {

HostState::HostState(HostSimulation &simulation, FaultMode fault, int dropAfter, int delayMs,
                     int floodRate, std::uint64_t seed)
    : m_simulation(simulation)
    , m_fault(fault)
    , m_dropAfter(dropAfter)
    , m_delayMs(delayMs)
    , m_floodRate(floodRate)
    , m_seed(seed)
{
}

std::uint64_t HostState::nextConnectionSeed()
{
    // Pre-incremented, so the first connection mixes 1001, the second 1002.
    return Random::mix(m_seed, 1000 + ++m_connectionsMade);
}

} // namespace obrin
