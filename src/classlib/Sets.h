// A small set of enumeration values, held as bits: font styles, border icons, shift states.
#pragma once

#include <initializer_list>

template <typename E>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items)
    {
        for (E e : items) FBits |= Bit(e);
    }

    constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr TSet& Include(E e) { FBits |= Bit(e); return *this; }
    constexpr TSet& Exclude(E e) { FBits &= ~Bit(e); return *this; }

    constexpr TSet operator+(TSet other) const { return FromBits(FBits | other.FBits); }
    constexpr TSet operator-(TSet other) const { return FromBits(FBits & ~other.FBits); }
    constexpr TSet operator*(TSet other) const { return FromBits(FBits & other.FBits); }
    constexpr bool operator==(TSet other) const { return FBits == other.FBits; }
    constexpr bool operator!=(TSet other) const { return FBits != other.FBits; }

    // Element e is bit e, as a stored set is written.
    constexpr unsigned Bits() const { return FBits; }
    static constexpr TSet FromBits(unsigned bits)
    {
        TSet s;
        s.FBits = bits;
        return s;
    }

private:
    static constexpr unsigned Bit(E e) { return 1u << static_cast<unsigned>(e); }
    unsigned FBits = 0;
};
