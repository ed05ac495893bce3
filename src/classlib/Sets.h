// A set of the values of a small enumeration (at most 32 values), such as a form's BorderIcons
// or a font's Style: TSet<TBorderIcon>{biSystemMenu, biMinimize}.
#pragma once

#include <initializer_list>

template <class E>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items)
    {
        for (E item : items) Include(item);
    }

    constexpr bool Contains(E item) const { return (FBits >> static_cast<unsigned>(item)) & 1u; }
    constexpr TSet& Include(E item)
    {
        FBits |= 1u << static_cast<unsigned>(item);
        return *this;
    }
    constexpr TSet& Exclude(E item)
    {
        FBits &= ~(1u << static_cast<unsigned>(item));
        return *this;
    }
    constexpr bool Empty() const { return FBits == 0; }

    // Bit n stands for the value n.
    constexpr unsigned Bits() const { return FBits; }
    static constexpr TSet FromBits(unsigned bits)
    {
        TSet set;
        set.FBits = bits;
        return set;
    }

    constexpr bool operator==(TSet other) const { return FBits == other.FBits; }
    constexpr bool operator!=(TSet other) const { return FBits != other.FBits; }

private:
    unsigned FBits = 0;
};
