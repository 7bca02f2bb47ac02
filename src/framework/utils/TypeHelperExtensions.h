#pragma once
// Type helpers.
#include <array>
#include <cstddef>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace framework {

namespace detail {
template <typename T>
struct EnumeratedType {
    using type = void;
};
template <typename E, std::size_t N>
struct EnumeratedType<E[N]> {
    using type = E;
};
template <typename E>
struct EnumeratedType<E[]> {
    using type = E;
};
template <typename E, std::size_t N>
struct EnumeratedType<std::array<E, N>> {
    using type = E;
};
template <template <typename...> class Generic, typename First, typename... Rest>
struct EnumeratedType<Generic<First, Rest...>> {
    using type = First;
};
}  // namespace detail

class TypeHelperExtensions {
  public:
    // The element type of an array type (built-in arrays, std::array); else
    // the first template argument of a class template (std::vector<E> and
    // reflect::List<E> give E); else void.
    template <typename T>
    using EnumeratedType = typename detail::EnumeratedType<std::remove_cvref_t<T>>::type;

    // The same at run time: null when there is none.
    template <typename T>
    static const std::type_info* GetEnumeratedType() {
        using E = EnumeratedType<T>;
        if constexpr (std::is_void_v<E>) {
            return nullptr;
        } else {
            return &typeid(E);
        }
    }
};

}  // namespace framework
