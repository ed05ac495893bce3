// Events are method pointers: a code part and an object part, like a bound member function,
// but plain values that can be tested, compared, saved and put back.
#pragma once

#include <cstddef>
#include <utility>

class TObject;

template <typename Signature>
class TMethod;

template <typename R, typename... Args>
class TMethod<R(Args...)> {
public:
    using Thunk = R (*)(void* data, Args... args);

    TMethod() = default;
    TMethod(std::nullptr_t) {}
    TMethod(Thunk code, void* data) : Code(code), Data(data) {}

    // Binds a member function: TNotifyEvent::Of<&TMyForm::ButtonClick>(form).
    template <auto Member, typename C>
    static TMethod Of(C* object)
    {
        return TMethod(&CallMember<Member, C>, object);
    }

    // Binds any callable that outlives the event (a test's lambda, for instance).
    template <typename F>
    static TMethod Of(F& callable)
    {
        return TMethod(&CallCallable<F>, &callable);
    }

    bool Assigned() const { return Code != nullptr; }
    explicit operator bool() const { return Assigned(); }

    R operator()(Args... args) const { return Code(Data, std::forward<Args>(args)...); }

    bool operator==(const TMethod& other) const { return Code == other.Code && Data == other.Data; }
    bool operator!=(const TMethod& other) const { return !(*this == other); }

    Thunk Code = nullptr;
    void* Data = nullptr;

private:
    template <auto Member, typename C>
    static R CallMember(void* data, Args... args)
    {
        return (static_cast<C*>(data)->*Member)(std::forward<Args>(args)...);
    }

    template <typename F>
    static R CallCallable(void* data, Args... args)
    {
        return (*static_cast<F*>(data))(std::forward<Args>(args)...);
    }
};

using TNotifyEvent = TMethod<void(TObject* Sender)>;
