// Type names for typed tests: demangled, then rewritten as source would
// spell them. Names come from the ABI's mangling, so a test file built by
// g++ or by clang registers the same names.
#include "harness/entry/type_name.hpp"

#include <cxxabi.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "harness/entry/registry.hpp"

namespace harness::entry::detail {

namespace {

// Resumes the search after the inserted text, so a replacement that contains `from` is not
// rescanned; "std::__cxx11::basic_string" becomes "std::basic_string" in one pass.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// Strips only spaces, such as the blank that precedes an argument after a comma or the one in ">
// >".
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// "3ul" → "3": integer arguments as written.
std::string without_suffix(std::string_view text) {
  // One leading minus counts as part of the number, so "-12l" becomes "-12". A text with no digits
  // (a type name, or a lone "-") and one whose tail holds anything but lowercase 'u' and 'l' are
  // returned unchanged.
  std::size_t digits = text.starts_with('-') ? 1 : 0;
  const std::size_t first_digit = digits;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  if (digits == first_digit) return std::string(text);
  for (const char c : text.substr(digits))
    if (c != 'u' && c != 'l') return std::string(text);
  return std::string(text.substr(0, digits));
}

// "int const*" → "const int*": a leading type's const goes before it.
std::string const_first(std::string text) {
  // depth counts open '<' and '(' brackets, so a const inside template arguments stays where it
  // is.
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A top-level '*', '&', '(' or '[' before any " const" means the const qualifies something
    // other than the leading type, so "int* const" is kept as written.
    if (depth == 0 && (c == '*' || c == '&' || c == '(' || c == '[')) return text;
    if (c == '<' || c == '(') ++depth;
    if (c == '>' || c == ')') --depth;
    if (depth != 0 || i + 6 > text.size() || text.compare(i, 6, " const") != 0) continue;
    // The " const" must end the text or be followed by '*', '&' or a space, so a longer word that
    // starts with "const" is not split.
    const bool ends_here = i + 6 == text.size() || std::string_view("*& ").find(text[i + 6]) != std::string_view::npos;
    if (ends_here) return "const " + text.substr(0, i) + text.substr(i + 6);
  }
  return text;
}

// Declared ahead because default_argument's pair lambda normalises, while normalised reaches
// default_argument through read.
std::string normalised(std::string_view text);

// The default of argument `index` of template `name`, given the arguments
// before it; empty when it has none the harness knows.
std::string default_argument(std::string_view name, std::span<const std::string> args, std::size_t index) {
  // An index past the known arguments yields an empty text instead of failing.
  const auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : std::string(); };
  const auto of = [](std::string_view templ, const std::string& inner) { return std::string(templ) + "<" + inner + ">"; };
  // For maps, the allocator's pair is normalised, so "std::pair<int const, double>" compares as
  // "std::pair<const int, double>".
  const auto pair = [&] { return normalised("std::pair<" + arg(0) + " const, " + arg(1) + ">"); };
  static constexpr std::string_view kSequences[] = {"std::vector", "std::deque", "std::list", "std::forward_list"};
  for (const auto sequence : kSequences)
    if (name == sequence && index == 1) return of("std::allocator", arg(0));
  if (name == "std::set" || name == "std::multiset") {
    if (index == 1) return of("std::less", arg(0));
    if (index == 2) return of("std::allocator", arg(0));
  }
  if (name == "std::map" || name == "std::multimap") {
    if (index == 2) return of("std::less", arg(0));
    if (index == 3) return of("std::allocator", pair());
  }
  if (name == "std::unordered_set" || name == "std::unordered_multiset") {
    if (index == 1) return of("std::hash", arg(0));
    if (index == 2) return of("std::equal_to", arg(0));
    if (index == 3) return of("std::allocator", arg(0));
  }
  if (name == "std::unordered_map" || name == "std::unordered_multimap") {
    if (index == 2) return of("std::hash", arg(0));
    if (index == 3) return of("std::equal_to", arg(0));
    if (index == 4) return of("std::allocator", pair());
  }
  if (name == "std::basic_string" || name == "std::basic_string_view") {
    if (index == 1) return of("std::char_traits", arg(0));
    if (index == 2 && name == "std::basic_string") return of("std::allocator", arg(0));
  }
  if ((name == "std::stack" || name == "std::queue") && index == 1) return of("std::deque", arg(0));
  if (name == "std::priority_queue") {
    if (index == 1) return of("std::vector", arg(0));
    if (index == 2) return of("std::less", arg(0));
  }
  if (name == "std::unique_ptr" && index == 1) return of("std::default_delete", arg(0));
  // Numbers arrive with their suffixes already removed, so std::ratio<60, 1> shortens to
  // std::ratio<60>, the form the alias table expects.
  if (name == "std::ratio" && index == 1) return "1";
  // With the period dropped, std::chrono::duration<long, std::ratio<1>> reduces to duration<long>,
  // which alias_of names std::chrono::seconds.
  if (name == "std::chrono::duration" && index == 1) return "std::ratio<1>";
  static constexpr std::string_view kFunctors[] = {"std::less",          "std::greater",  "std::less_equal",
                                                   "std::greater_equal", "std::equal_to", "std::not_equal_to"};
  for (const auto functor : kFunctors)
    if (name == functor && index == 0) return "void";
  return {};
}

// The names that standard aliases give to some instances.
std::string alias_of(std::string_view name, std::span<const std::string> args) {
  struct Alias {
    std::string_view name;
    std::string_view args;
    std::string_view alias;
  };
  static constexpr Alias kAliases[] = {
      {"std::basic_string", "char", "std::string"},
      {"std::basic_string", "wchar_t", "std::wstring"},
      {"std::basic_string", "char8_t", "std::u8string"},
      {"std::basic_string", "char16_t", "std::u16string"},
      {"std::basic_string", "char32_t", "std::u32string"},
      {"std::basic_string_view", "char", "std::string_view"},
      {"std::basic_string_view", "wchar_t", "std::wstring_view"},
      {"std::basic_string_view", "char8_t", "std::u8string_view"},
      {"std::basic_string_view", "char16_t", "std::u16string_view"},
      {"std::basic_string_view", "char32_t", "std::u32string_view"},
      {"std::chrono::duration", "long, std::ratio<1, 1000000000>", "std::chrono::nanoseconds"},
      {"std::chrono::duration", "long, std::ratio<1, 1000000>", "std::chrono::microseconds"},
      {"std::chrono::duration", "long, std::ratio<1, 1000>", "std::chrono::milliseconds"},
      {"std::chrono::duration", "long", "std::chrono::seconds"},
      {"std::chrono::duration", "long, std::ratio<60>", "std::chrono::minutes"},
      {"std::chrono::duration", "long, std::ratio<3600>", "std::chrono::hours"},
  };
  std::string joined;
  // Joined as read writes them, with ", ", so an entry matches only when every argument left after
  // the defaults were dropped is equal.
  for (const std::string& arg : args) joined += (joined.empty() ? "" : ", ") + arg;
  for (const Alias& alias : kAliases)
    if (alias.name == name && alias.args == joined) return std::string(alias.alias);
  return {};
}

// Reads from `at` up to one of `stops` outside brackets (or the end),
// rewriting every template argument list on the way.
std::string read(std::string_view text, std::size_t& at, std::string_view stops) {
  std::string out;
  // An empty `stops` reads to the end of the text. Inside a bracket the stops are ',' and the
  // closing bracket; a comma nested deeper is consumed by the recursive call.
  while (at < text.size() && stops.find(text[at]) == std::string_view::npos) {
    const char c = text[at++];
    if (c != '<' && c != '(') {
      out += c;
      continue;
    }
    const char close = c == '<' ? '>' : ')';
    std::vector<std::string> args;
    while (at < text.size() && text[at] != close) {
      // Each argument is trimmed, loses any integer suffix and gets its const moved to the front,
      // so "3ul" and "int const" compare as "3" and "const int".
      args.push_back(const_first(without_suffix(trimmed(read(text, at, c == '<' ? ",>" : ",)")))));
      if (at < text.size() && text[at] == ',') ++at;
    }
    ++at;  // the closing bracket
    // Parameter lists of function types keep every argument; defaults and aliases apply only to
    // template arguments.
    if (c == '(') {
      out += '(';
      for (std::size_t i = 0; i < args.size(); ++i) out += (i == 0 ? "" : ", ") + args[i];
      out += ')';
      continue;
    }
    // The template's qualified name ends `out`.
    std::size_t start = out.size();
    // Walks back over identifier characters and colons, so for "std::vector" the name starts at
    // the beginning of `out`.
    while (start > 0 && (std::isalnum(static_cast<unsigned char>(out[start - 1])) || out[start - 1] == '_' ||
                         out[start - 1] == ':'))
      --start;
    const std::string name = out.substr(start);
    while (!args.empty() && args.back() == default_argument(name, args, args.size() - 1)) args.pop_back();
    // An alias replaces the whole qualified name, and no argument list follows it.
    if (std::string alias = alias_of(name, args); !alias.empty()) {
      out.replace(start, std::string::npos, alias);
      continue;
    }
    out += '<';
    for (std::size_t i = 0; i < args.size(); ++i) out += (i == 0 ? "" : ", ") + args[i];
    out += '>';
  }
  return out;
}

std::string normalised(std::string_view text) {
  std::string source(text);
  // Both standard libraries' inline namespaces are removed first, so the names match the plain
  // std:: spellings in the tables.
  replace_all(source, "std::__cxx11::", "std::");
  replace_all(source, "std::__1::", "std::");
  std::size_t at = 0;
  std::string out = read(source, at, "");
  // The whole name gets the same per-argument rewriting, so a top-level "int const" also becomes
  // "const int".
  return const_first(without_suffix(trimmed(out)));
}

}  // namespace

std::string readable_type_name(std::string_view demangled) { return normalised(demangled); }

std::string type_name(const std::type_info& type) {
  int status = 0;
  // __cxa_demangle returns memory from malloc, which the unique_ptr hands back to std::free.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
  // When demangling fails, the raw name from type_info is returned.
  if (status != 0 || !name) return type.name();
  std::string text = readable_type_name(name.get());
  // The tag keeps a listed type's qualifiers, which typeid drops.
  constexpr std::string_view kTag = "harness::entry::detail::TypeTag<";
  // "harness::entry::detail::TypeTag<const int>" becomes "const int", keeping the qualifier that
  // typeid alone would drop.
  if (text.starts_with(kTag) && text.ends_with('>')) text = text.substr(kTag.size(), text.size() - kTag.size() - 1);
  return text;
}

}  // namespace harness::entry::detail
