#pragma once
// Bindings of one shape without a hand-written body: read the object from the first argument,
// answer the dead-object result when there is none, call one member with arguments read from
// position 2 on, push its result. A registration table row names the member directly:
//
//   // The file fixes how its objects are found and what a dead getter answers ...
//   template <auto Member, auto Push = OVLuaBind::None, auto... Read>
//   constexpr OVLuaGuard::Entry Node(const char* name) {
//       return OVLuaBind::Method<&OVLuaUIObject::To, OVLuaBind::Nil, Member, Push, Read...>(name);
//   }
//   // ... and each row is one line:
//   Node<&OVUIObject::GetPosX, &OVLuaStack::PushNumber>("GetPosX"),
//   Node<&OVUIObject::SetPos, OVLuaBind::None, &OVLuaStack::ToFloat, &OVLuaStack::ToFloat>("SetPos"),
//
// Template arguments:
//   Self    T* (*)(lua_State*, int): the object at a stack index, or null when it is gone or the
//           value is no such object. Called with index 1.
//   Dead    what a row with a result answers for a missing object: Nil (one nil), Nothing (no
//           result) or Default (the result type's default value, false, 0 or an empty text,
//           through the row's pusher). A row without a result answers nothing.
//   Member  a member function of T (or of a base), a data member of T, or a free function whose
//           first parameter is T&. A data member with one reader is set from it; without a
//           reader it is read.
//   Push    void or int (*)(lua_State*, R): pushes the result; one that returns void pushed one
//           value, one that returns int says how many. None drops the result.
//   Read    R (*)(lua_State*, int), one per parameter, reading positions 2, 3, ...; a reader
//           that takes more than one stack slot for its parameter (x and z, four colour
//           components) is written OVLuaBind::Wide<&ReadXZ, 2>{}, and the next reader starts
//           after its slots.
//
// Everything is resolved at compile time: a row costs what the hand-written body cost. Bodies
// with a rule of their own (more than one call, an argument that decides what is called, a
// constant or defaulted argument, a count check) stay hand-written next to the rows.

#include <array>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

#include "lualib/LuaApi.h"
#include "lualib/OVLuaGuard.h"

namespace OVLuaBind {

// The Push of a row that answers nothing.
inline constexpr std::nullptr_t None = nullptr;

// Dead-object policies.
struct Nil {};
struct Nothing {};
struct Default {};

// A reader of one parameter from `Slots` consecutive stack slots.
template <auto F, int Slots>
struct Wide {
    static constexpr auto function = F;
    static constexpr int slots = Slots;
};

namespace detail {

template <auto R>
constexpr int SlotsOf() {
    if constexpr (requires { decltype(R)::slots; }) {
        return decltype(R)::slots;
    } else {
        return 1;
    }
}

template <auto R>
decltype(auto) ReadAt(lua_State* L, int idx) {
    if constexpr (requires { decltype(R)::slots; }) {
        return decltype(R)::function(L, idx);
    } else {
        return R(L, idx);
    }
}

// The stack position of each reader's first slot: 2, then after the slots of those before it.
template <auto... Read>
constexpr auto Positions() {
    constexpr int slots[] = {SlotsOf<Read>()..., 0};
    std::array<int, sizeof...(Read)> at{};
    int next = 2;
    for (std::size_t i = 0; i < sizeof...(Read); ++i) {
        at[i] = next;
        next += slots[i];
    }
    return at;
}

template <auto Push, class R>
int PushResult(lua_State* L, R&& result) {
    if constexpr (std::is_void_v<decltype(Push(L, std::forward<R>(result)))>) {
        Push(L, std::forward<R>(result));
        return 1;
    } else {
        return Push(L, std::forward<R>(result));
    }
}

template <auto Self>
using ObjectOf = std::remove_pointer_t<decltype(Self(std::declval<lua_State*>(), 1))>;

template <auto Member, class T, auto... Read, std::size_t... I>
decltype(auto) Invoke(lua_State* L, T& self, std::index_sequence<I...>) {
    constexpr bool setsData = std::is_member_object_pointer_v<decltype(Member)> && sizeof...(Read) == 1;
    if constexpr (setsData) {
        ((std::invoke(Member, self) = ReadAt<Read>(L, 2)), ...);
    } else {
        constexpr auto at = Positions<Read...>();
        return std::invoke(Member, self, ReadAt<Read>(L, at[I])...);
    }
}

}  // namespace detail

template <auto Self, class Dead, auto Member, auto Push, auto... Read>
int Call(lua_State* L) {
    using T = detail::ObjectOf<Self>;
    constexpr bool hasResult = !std::is_same_v<decltype(Push), std::nullptr_t>;
    T* self = Self(L, 1);
    if (!self) {
        if constexpr (!hasResult || std::is_same_v<Dead, Nothing>) {
            return 0;
        } else if constexpr (std::is_same_v<Dead, Nil>) {
            lua_pushnil(L);
            return 1;
        } else {
            static_assert(std::is_same_v<Dead, Default>, "Dead is Nil, Nothing or Default");
            using R = std::decay_t<decltype(detail::Invoke<Member, T, Read...>(
                L, *self, std::make_index_sequence<sizeof...(Read)>{}))>;
            return detail::PushResult<Push>(L, R{});
        }
    }
    if constexpr (hasResult) {
        return detail::PushResult<Push>(
            L, detail::Invoke<Member, T, Read...>(L, *self, std::make_index_sequence<sizeof...(Read)>{}));
    } else {
        detail::Invoke<Member, T, Read...>(L, *self, std::make_index_sequence<sizeof...(Read)>{});
        return 0;
    }
}

// One registration table row: the bound member under its script name, inside OVLuaGuard.
template <auto Self, class Dead, auto Member, auto Push = None, auto... Read>
constexpr OVLuaGuard::Entry Method(const char* name) {
    return OVLuaGuard::Guarded<&Call<Self, Dead, Member, Push, Read...>>(name);
}

}  // namespace OVLuaBind
