#pragma once

#include <cassert>
#include <type_traits>
#include <utility>
#include <variant>

namespace mirefell {

// The error side of an Expected, so `return Unexpected(err);` reads as what it is.
template <class E>
struct Unexpected {
    E error;
    explicit Unexpected(E e) : error(std::move(e)) {}
};
template <class E>
Unexpected(E) -> Unexpected<E>;

// A value or a typed failure. Operations that can fail return one of these instead of a bool
// plus an out-parameter, so a failure can never be mistaken for success.
template <class T, class E>
class Expected {
public:
    Expected(const T& v) : m_state(std::in_place_index<0>, v) {}
    Expected(T&& v) : m_state(std::in_place_index<0>, std::move(v)) {}
    template <class G>
    Expected(Unexpected<G> u) : m_state(std::in_place_index<1>, E(std::move(u.error))) {}

    bool hasValue() const { return m_state.index() == 0; }
    explicit operator bool() const { return hasValue(); }

    T& value() & { assert(hasValue()); return std::get<0>(m_state); }
    const T& value() const& { assert(hasValue()); return std::get<0>(m_state); }
    T&& value() && { assert(hasValue()); return std::get<0>(std::move(m_state)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const E& error() const { assert(!hasValue()); return std::get<1>(m_state); }

    template <class U>
    T valueOr(U&& fallback) const { return hasValue() ? value() : T(std::forward<U>(fallback)); }

private:
    std::variant<T, E> m_state;
};

template <class E>
class Expected<void, E> {
public:
    Expected() = default;
    template <class G>
    Expected(Unexpected<G> u) : m_error(E(std::move(u.error))), m_failed(true) {}

    bool hasValue() const { return !m_failed; }
    explicit operator bool() const { return hasValue(); }
    const E& error() const { assert(m_failed); return m_error; }

private:
    E m_error{};
    bool m_failed = false;
};

} // namespace mirefell
