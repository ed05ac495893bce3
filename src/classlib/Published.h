// Published properties: what a stored description reads into an object and writes out of it.
//
// How a class publishes. It declares a static Published() and defines it next to its code as
// one table: the base class's list, then its own entries in published order.
//
//     class TWait : public TCustomWait {
//     public:
//         static const TPropList& Published();
//     };
//
//     const TPropList& TWait::Published()
//     {
//         static const TPropList list(TCustomWait::Published(), {
//             Property("Caption", &TWait::FCaption),                      // a field, read and written directly
//             Property("Interval", &TWait::Interval, &TWait::SetInterval),  // an accessor pair
//             Property("OnWait", &TWait::OnWait),                         // an event: a TMethod field
//             Property("Running", &TWait::Running),                       // a getter alone: read-only
//         });
//         return list;
//     }
//
// and registers it for the reader, from its library's registration function:
// RegisterComponentClass<TWait>("TWait"). A class without a table of its own publishes its
// base class's (Published() is inherited like any static member).
//
// The kind of a property follows from its C++ type:
//   integers              Integer, bounded by the type (int32_t, Word = uint16_t, ...); a
//                         TIdentMap as last argument names some values (colours: clBlack, ...)
//   bool                  Boolean: True, False
//   char                  Char: one character, written as a text ('*', or #0 for none)
//   enumerations          Enumeration: its names, as a TIdentMap argument (alNone, alTop, ...)
//   TSet<E>               Set: the names of E, as a TIdentMap argument ([biSystemMenu, biHelp])
//                         The names are declared next to the enumeration:
//                             inline const TIdentMap AlignNames{"alNone", "alTop", ...};
//                             Property("Align", &TControl::Align, &TControl::SetAlign, AlignNames)
//                         An enumeration that is a number with some named values (TColor) takes
//                         {value, name} pairs instead, and is an Integer of its underlying type.
//   String                String
//   TMethod<Sig>          Event: bound by name to a published method of the same signature
//   T*, T a TComponent    Component: a reference to another component by name, or nil
//   T*, T a TStrings      Strings: the lines (getter only; read in place)
//   T*, another TObject   Object: T's own published properties as Name.Sub, e.g. Font.Name
//                         (getter only; read in place)
// Read-only properties (a getter alone, except the Strings and Object kinds) are not stored, nor
// is a property wrapped in NotStored(...).
// An entry that repeats an inherited name replaces the inherited one in its place.
// A control tells the reader and the writer its parent through TComponent's
// GetParentComponent / SetParentComponent.
//
// A form also publishes, in the same table, the fields that receive its components and the
// methods that its components' events are bound to:
//     Field("Wait1", &TMyForm::Wait1),
//     Method<&TMyForm::FormCreate>("FormCreate"),
#pragma once

#include <functional>
#include <initializer_list>
#include <limits>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "classlib/Classes.h"
#include "classlib/Sets.h"

// Names for values: the names of an enumeration, or the named values of an integer type.
struct TIdent {
    long long Value;
    String Name;
};

class TIdentMap {
public:
    TIdentMap() = default;
    // An enumeration's names in order of their values 0, 1, 2, ...
    TIdentMap(std::initializer_list<const char*> names);
    TIdentMap(std::initializer_list<TIdent> idents);

    bool Empty() const { return FIdents.empty(); }
    // Made from a list of names: every value of the type has one.
    bool IsEnumeration() const { return FEnumeration; }
    const String* NameOf(long long value) const;  // null when the value has no name
    bool ValueOf(const String& name, long long& value) const;  // names compare case-insensitively

private:
    std::vector<TIdent> FIdents;
    bool FEnumeration = false;
};

enum class TPropKind { Integer, Boolean, Char, Enumeration, Set, String, Event, Component, Strings, Object, Field, Method };

// A method pointer with its signature erased: what an event holds, and what a published
// method gives when bound to its object.
struct TMethodRef {
    void (*Code)() = nullptr;
    void* Data = nullptr;
    bool operator==(const TMethodRef& other) const { return Code == other.Code && Data == other.Data; }
};

// The value of a property; which member is used depends on the kind.
struct TPropValue {
    long long Ordinal = 0;      // Integer, Boolean (0 or 1), Char (0 to 255), Enumeration, Set (bit n = value n)
    String Text;                // String
    TObject* Object = nullptr;  // Component, Field, Strings, Object
    TMethodRef Method;          // Event, Method

    static TPropValue OfOrdinal(long long ordinal);
    static TPropValue OfText(String text);
    static TPropValue OfObject(TObject* object);
};

struct TPropInfo {
    String Name;
    TPropKind Kind = TPropKind::Integer;
    long long Min = 0, Max = 0;                  // Integer: the range of the type
    TIdentMap Idents;                            // Enumeration, Set; named values of an Integer
    const std::type_info* Signature = nullptr;   // Event, Method
    const TPropList& (*Properties)() = nullptr;  // Object: the sub-object's published properties

    std::function<TPropValue(TObject* instance)> Get;
    // Empty when the property cannot be written. False when the value does not fit: a
    // component of another class.
    std::function<bool(TObject* instance, const TPropValue& value)> Set;

    // False for a property that is published but kept out of stored descriptions (NotStored).
    bool Storable = true;

    // What a stored description carries: writable values, and lines and sub-objects in place.
    bool Stored() const;
};

// A property published like any other but never written into a stored description: a secret
// such as a password.
inline TPropInfo NotStored(TPropInfo info)
{
    info.Storable = false;
    return info;
}

class TPropList {
public:
    TPropList() = default;  // publishes nothing
    explicit TPropList(std::initializer_list<TPropInfo> own);
    TPropList(const TPropList& inherited, std::initializer_list<TPropInfo> own);

    const TPropInfo* Find(const String& name) const;  // case-insensitive; null when not published
    std::vector<TPropInfo>::const_iterator begin() const { return FItems.begin(); }
    std::vector<TPropInfo>::const_iterator end() const { return FItems.end(); }

private:
    void Add(const TPropInfo& info);

    std::vector<TPropInfo> FItems;
};

// ---- How the table entries are made from member pointers -------------------------------------

namespace PublishedDetail {

template <class T>
struct IsMethod : std::false_type {};
template <class Sig>
struct IsMethod<TMethod<Sig>> : std::true_type {
    using Signature = Sig;
};

template <class T>
struct IsSet : std::false_type {};
template <class E>
struct IsSet<TSet<E>> : std::true_type {};

// The value type of a getter, a setter or a field, and the class it belongs to.
template <class T>
struct ValueOf {
    using Type = T;
};
template <class R>
struct ValueOf<R() const> {
    using Type = std::decay_t<R>;
};
template <class R>
struct ValueOf<R()> {
    using Type = std::decay_t<R>;
};
template <class A>
struct ValueOf<void(A)> {
    using Type = std::decay_t<A>;
};
template <class M>
struct Member;
template <class C, class T>
struct Member<T C::*> {
    using Class = C;
    using Type = typename ValueOf<T>::Type;
};

template <class M>
struct MethodTraits;
template <class C, class R, class... Args>
struct MethodTraits<R (C::*)(Args...)> {
    using Class = C;
    using Signature = R(Args...);
};

template <class T>
constexpr TPropKind KindOf()
{
    if constexpr (std::is_same_v<T, bool>) return TPropKind::Boolean;
    else if constexpr (std::is_same_v<T, char>) return TPropKind::Char;
    else if constexpr (std::is_enum_v<T>) return TPropKind::Enumeration;
    else if constexpr (std::is_integral_v<T>) return TPropKind::Integer;
    else if constexpr (std::is_same_v<T, String>) return TPropKind::String;
    else if constexpr (IsSet<T>::value) return TPropKind::Set;
    else if constexpr (IsMethod<T>::value) return TPropKind::Event;
    else {
        static_assert(std::is_pointer_v<T>, "no published kind for this type");
        using P = std::remove_pointer_t<T>;
        static_assert(std::is_base_of_v<TObject, P>, "a published pointer must point to a TObject");
        if constexpr (std::is_base_of_v<TComponent, P>) return TPropKind::Component;
        else if constexpr (std::is_base_of_v<TStrings, P>) return TPropKind::Strings;
        else return TPropKind::Object;
    }
}

template <class T>
TPropValue Pack(const T& value)
{
    TPropValue v;
    constexpr TPropKind kind = KindOf<T>();
    if constexpr (kind == TPropKind::String) v.Text = value;
    else if constexpr (kind == TPropKind::Set) v.Ordinal = value.Bits();
    else if constexpr (kind == TPropKind::Event) v.Method = {reinterpret_cast<void (*)()>(value.Code), value.Data};
    else if constexpr (std::is_pointer_v<T>) v.Object = value;
    else if constexpr (kind == TPropKind::Char) v.Ordinal = static_cast<unsigned char>(value);
    else v.Ordinal = static_cast<long long>(value);
    return v;
}

template <class T>
bool Unpack(const TPropValue& v, T& value)
{
    constexpr TPropKind kind = KindOf<T>();
    if constexpr (kind == TPropKind::String) value = v.Text;
    else if constexpr (kind == TPropKind::Set) value = T::FromBits(static_cast<unsigned>(v.Ordinal));
    else if constexpr (kind == TPropKind::Event)
        value = T(reinterpret_cast<typename T::Thunk>(v.Method.Code), v.Method.Data);
    else if constexpr (std::is_pointer_v<T>) {
        value = v.Object ? dynamic_cast<T>(v.Object) : nullptr;
        return value || !v.Object;
    } else value = static_cast<T>(v.Ordinal);
    return true;
}

// Enumerations and sets cannot be stored without names for their values.
void CheckNames(const TPropInfo& info);

template <class T>
TPropInfo Describe(const char* name, TIdentMap idents)
{
    TPropInfo info;
    info.Name = name;
    info.Kind = KindOf<T>();
    info.Idents = std::move(idents);
    if constexpr (KindOf<T>() == TPropKind::Integer) {
        info.Min = std::numeric_limits<T>::min();
        info.Max = static_cast<long long>(std::numeric_limits<T>::max());
    }
    if constexpr (std::is_enum_v<T>) {
        if (!info.Idents.Empty() && !info.Idents.IsEnumeration()) {
            using Number = std::underlying_type_t<T>;
            info.Kind = TPropKind::Integer;
            info.Min = std::numeric_limits<Number>::min();
            info.Max = static_cast<long long>(std::numeric_limits<Number>::max());
        }
    }
    if constexpr (IsMethod<T>::value) info.Signature = &typeid(typename IsMethod<T>::Signature);
    if constexpr (KindOf<T>() == TPropKind::Object) info.Properties = &std::remove_pointer_t<T>::Published;
    CheckNames(info);
    return info;
}

// Reads through a getter or a field.
template <class G>
auto Getter(G get)
{
    return [get](TObject* instance) {
        return Pack<typename Member<G>::Type>(std::invoke(get, static_cast<typename Member<G>::Class*>(instance)));
    };
}

}  // namespace PublishedDetail

// A property read with `get` (a getter or a field) and written with `set` (a setter or a field).
template <class G, class S, std::enable_if_t<std::is_member_pointer_v<S>, int> = 0>
TPropInfo Property(const char* name, G get, S set, TIdentMap idents = {})
{
    using namespace PublishedDetail;
    TPropInfo info = Describe<typename Member<G>::Type>(name, std::move(idents));
    info.Get = Getter(get);
    if (info.Kind == TPropKind::Strings || info.Kind == TPropKind::Object) return info;
    info.Set = [set](TObject* instance, const TPropValue& v) {
        auto* object = static_cast<typename Member<S>::Class*>(instance);
        typename Member<S>::Type value{};
        if (!Unpack(v, value)) return false;
        if constexpr (std::is_member_function_pointer_v<S>) (object->*set)(value);
        else object->*set = value;
        return true;
    };
    return info;
}

// A getter alone (read-only; lines and sub-objects are read in place), or a field read and
// written directly.
template <class G, std::enable_if_t<std::is_member_pointer_v<G>, int> = 0>
TPropInfo Property(const char* name, G get, TIdentMap idents = {})
{
    if constexpr (std::is_member_object_pointer_v<G>) return Property(name, get, get, std::move(idents));
    else {
        using namespace PublishedDetail;
        TPropInfo info = Describe<typename Member<G>::Type>(name, std::move(idents));
        info.Get = Getter(get);
        return info;
    }
}

// A form's field that receives the component of the same name.
template <class C, class T>
TPropInfo Field(const char* name, T* C::*field)
{
    static_assert(std::is_base_of_v<TComponent, T>, "a published field holds a component");
    TPropInfo info = Property(name, field, field);
    info.Kind = TPropKind::Field;
    return info;
}

// A form's method that events are bound to by name.
template <auto M>
TPropInfo Method(const char* name)
{
    using Traits = PublishedDetail::MethodTraits<decltype(M)>;
    using C = typename Traits::Class;
    using Event = TMethod<typename Traits::Signature>;
    TPropInfo info;
    info.Name = name;
    info.Kind = TPropKind::Method;
    info.Signature = &typeid(typename Traits::Signature);
    info.Get = [](TObject* instance) {
        return PublishedDetail::Pack(Event::template Of<M>(static_cast<C*>(instance)));
    };
    return info;
}
