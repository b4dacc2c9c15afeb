#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace dialora {

// A short list of drawing results kept for reuse, the most recently used first; the least
// recently used drops out when the list is full.
template <typename T>
class TRecentFirst
{
public:
    explicit TRecentFirst(std::size_t capacity)
        : m_capacity(capacity)
    {
    }

    // The first item matching `matches`, now the most recent; null if none does.
    template <typename Predicate>
    T *Find(Predicate matches)
    {
        const auto found = std::find_if(m_items.begin(), m_items.end(), matches);
        if (found == m_items.end())
            return nullptr;
        std::rotate(m_items.begin(), found, found + 1);
        return &m_items.front();
    }

    T &Add(T item)
    {
        if (m_items.size() == m_capacity)
            m_items.pop_back();
        m_items.insert(m_items.begin(), std::move(item));
        return m_items.front();
    }

    void Clear() { m_items.clear(); }

private:
    std::size_t m_capacity;
    std::vector<T> m_items;
};

} // namespace dialora
