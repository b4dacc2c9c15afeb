#pragma once

#include "gauge/Gdip.h"

namespace dialora {

// A drawing object kept between paints and made again only when what it is made from changes.
template <typename Key, typename Object>
class TKeptObject
{
public:
    // The object made from `key`; `make` makes it when the key differs from the last one.
    template <typename Make>
    Object *Get(const Key &key, Make make)
    {
        if (!m_object || m_key != key) {
            m_object = make();
            m_key = key;
        }
        return m_object.get();
    }

private:
    Key m_key{};
    GdipPtr<Object> m_object;
};

} // namespace dialora
