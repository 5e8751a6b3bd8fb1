// Typed tests' names: types as source spells them, whatever the demangler
// adds (default arguments, inline namespaces, east const, literal suffixes).
#include "harness/entry/type_name.hpp"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <set>
#include <stack>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "harness/entry/registry.hpp"

namespace harness::entry::detail {
namespace {

// T is wrapped in TypeTag before typeid, because typeid drops references and top-level const; the
// wrapper keeps "const int" and "int&" visible in the name.
template <class T>
std::string name_of() {
  return type_name(typeid(TypeTag<T>));
}

// Declared in the anonymous namespace, so its name keeps every enclosing namespace with
// "(anonymous namespace)" spelled out.
struct Local {};

TEST(TypeName, StandardTypesAsSourceSpellsThem) {
  struct Case {
    std::string shown;
    const char* expected;
  };
  // Default template arguments such as allocators, char_traits and std::less<int> are dropped, but
  // explicit non-defaults like std::greater<int> and std::less<> stay. Closing brackets are
  // written as ">>", and chrono aliases and std::string replace their expanded forms.
  const Case cases[] = {
      {name_of<int>(), "int"},
      {name_of<const int>(), "const int"},
      {name_of<unsigned long long>(), "unsigned long long"},
      {name_of<const char*>(), "const char*"},
      {name_of<char* const>(), "char* const"},
      {name_of<int&>(), "int&"},
      {name_of<std::string>(), "std::string"},
      {name_of<std::wstring>(), "std::wstring"},
      {name_of<std::u8string>(), "std::u8string"},
      {name_of<std::string_view>(), "std::string_view"},
      {name_of<std::vector<int>>(), "std::vector<int>"},
      {name_of<std::vector<std::vector<std::string>>>(), "std::vector<std::vector<std::string>>"},
      {name_of<std::vector<const char*>>(), "std::vector<const char*>"},
      {name_of<std::set<int>>(), "std::set<int>"},
      {name_of<std::set<int, std::greater<int>>>(), "std::set<int, std::greater<int>>"},
      {name_of<std::set<int, std::less<>>>(), "std::set<int, std::less<>>"},
      {name_of<std::multiset<std::string>>(), "std::multiset<std::string>"},
      {name_of<std::map<int, std::string>>(), "std::map<int, std::string>"},
      {name_of<std::map<const char*, int>>(), "std::map<const char*, int>"},
      {name_of<std::unordered_map<std::string, std::vector<int>>>(),
       "std::unordered_map<std::string, std::vector<int>>"},
      {name_of<std::unordered_set<long>>(), "std::unordered_set<long>"},
      {name_of<std::deque<bool>>(), "std::deque<bool>"},
      {name_of<std::stack<int>>(), "std::stack<int>"},
      {name_of<std::queue<int, std::vector<int>>>(), "std::queue<int, std::vector<int>>"},
      {name_of<std::priority_queue<int>>(), "std::priority_queue<int>"},
      {name_of<std::unique_ptr<int>>(), "std::unique_ptr<int>"},
      {name_of<std::unique_ptr<int[]>>(), "std::unique_ptr<int []>"},
      {name_of<std::shared_ptr<const int>>(), "std::shared_ptr<const int>"},
      {name_of<std::array<int, 3>>(), "std::array<int, 3>"},
      {name_of<std::pair<int, std::string>>(), "std::pair<int, std::string>"},
      {name_of<std::chrono::milliseconds>(), "std::chrono::milliseconds"},
      {name_of<std::chrono::seconds>(), "std::chrono::seconds"},
      {name_of<std::chrono::duration<double>>(), "std::chrono::duration<double>"},
      {name_of<std::chrono::duration<int, std::ratio<1, 3>>>(), "std::chrono::duration<int, std::ratio<1, 3>>"},
      {name_of<Local>(), "harness::entry::detail::(anonymous namespace)::Local"},
      {name_of<void (*)(int, std::string)>(), "void (*)(int, std::string)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.shown, c.expected);
}

// What libc++ and older demanglers write, rewritten the same way.
TEST(TypeName, DemangledTextFromOtherLibraries) {
  // The libc++ inline namespace __1 is removed, and basic_string<char> with its default traits and
  // allocator collapses to std::string.
  EXPECT_EQ(readable_type_name("std::__1::basic_string<char, std::__1::char_traits<char>, std::__1::allocator<char> >"),
            "std::string");
  // East const "int const" becomes "const int", and the default allocator, which also carries the
  // const, is dropped.
  EXPECT_EQ(readable_type_name("std::vector<int const, std::allocator<int const> >"), "std::vector<const int>");
  // A non-standard allocator is not a default, so it stays; only the "> >" spacing is normalized.
  EXPECT_EQ(readable_type_name("std::vector<int, my::allocator<int> >"), "std::vector<int, my::allocator<int>>");
  // A non-std container keeps its std::allocator argument, because defaults are dropped only for
  // the standard templates.
  EXPECT_EQ(readable_type_name("my::vector<int, std::allocator<int> >"), "my::vector<int, std::allocator<int>>");
}

}  // namespace
}  // namespace harness::entry::detail
