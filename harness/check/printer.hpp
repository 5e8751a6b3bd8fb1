// How a check shows a value: the Printer customisation point and the
// built-in forms. Compiles as C++17 and C++20 and stays light: numbers,
// escaping and the operator<< fallback are formatted in the library.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace harness::check {

// Appends the text of a T to `out`. Specialise it for your own types:
//   template <> struct harness::check::Printer<Money> {
//     static void print(std::string& out, const Money& m) { out += m.text(); }
//   };
// The primary template picks a built-in form (see detail::print_builtin).
template <class T>
struct Printer;

// The value's text, as a failed check shows it.
template <class T>
std::string to_text(const T& value);

namespace detail {

// Library-side formatters.
void append_signed(std::string& out, long long value);
void append_unsigned(std::string& out, unsigned long long value);
// A char-sized integer: the number, then the character when printable: 65 'A'.
void append_small(std::string& out, int value);
// Shortest text that reads back as the same value.
void append_float(std::string& out, float value);
void append_float(std::string& out, double value);
void append_float(std::string& out, long double value);
// Double-quoted, with \", \\, \n, \t, \r and \xNN escapes.
void append_quoted(std::string& out, std::string_view text);
// A duration's unit after its count: "ms" for 1/1000, "[1/3]s" when unnamed.
void append_duration_unit(std::string& out, long long num, long long den);
// "0x2A".
void append_byte(std::string& out, unsigned value);
void append_pointer(std::string& out, const void* pointer);
// Calls write(stream, value) on a string stream and appends what it wrote.
void append_streamed(std::string& out, void (*write)(std::ostream&, const void*), const void* value);

// Elements shown of a range before the rest is summarised.
inline constexpr std::size_t kRangeLimit = 32;

template <class T>
inline constexpr bool is_char_type =
    std::is_same_v<T, char> || std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char> ||
#if defined(__cpp_char8_t)
    std::is_same_v<T, char8_t> ||
#endif
    std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t> || std::is_same_v<T, wchar_t>;

// Whether Op<Args...> names a valid type: the traits below test what a type
// can do this way, which C++17 and C++20 both take.
template <class Void, template <class...> class Op, class... Args>
struct detector : std::false_type {};
template <template <class...> class Op, class... Args>
struct detector<std::void_t<Op<Args...>>, Op, Args...> : std::true_type {};
template <template <class...> class Op, class... Args>
inline constexpr bool is_detected = detector<void, Op, Args...>::value;

template <class T>
using remove_cvref_t = std::remove_cv_t<std::remove_reference_t<T>>;

// UTF-8 text of char8_t, shown as u8"...". Without char8_t (-fno-char8_t, or
// C++17) such text is plain char.
#if defined(__cpp_char8_t)
template <class T>
inline constexpr bool Utf8StringLike =
    std::is_convertible_v<const T&, std::u8string_view> && !std::is_same_v<T, std::nullptr_t>;
#else
template <class T>
inline constexpr bool Utf8StringLike = false;
#endif

// The name of T as the compiler spells it, e.g. "std::nullopt_t": types the
// printer knows without including their headers.
template <class T>
constexpr std::string_view spelled_name() {
  std::string_view name = __PRETTY_FUNCTION__;
  name.remove_prefix(name.find("T = ") + 4);
  return name.substr(0, name.find_first_of(";]"));
}

template <class T>
using duration_ops = std::void_t<typename T::rep, decltype(T::period::num), decltype(T::period::den),
                                 decltype(std::declval<const T&>().count())>;
template <class T>
inline constexpr bool DurationLike = is_detected<duration_ops, T>;

template <class T>
using error_code_ops = std::void_t<decltype(std::declval<const T&>().value()),
                                   decltype(std::declval<const T&>().category().name()),
                                   decltype(std::declval<const T&>().message())>;
template <class T>
inline constexpr bool ErrorCodeLike = is_detected<error_code_ops, T>;

template <class T>
using path_ops = std::void_t<decltype(std::declval<const T&>().native()), decltype(std::declval<const T&>().string()),
                             decltype(std::declval<const T&>().filename()),
                             decltype(std::declval<const T&>().has_root_path())>;
template <class T>
inline constexpr bool PathLike = is_detected<path_ops, T>;

template <class T>
using stream_op = decltype(std::declval<std::ostream&>() << std::declval<const T&>());
template <class T>
inline constexpr bool Streamable = is_detected<stream_op, T>;

template <class T>
inline constexpr bool StringLike =
    std::is_convertible_v<const T&, std::string_view> && !std::is_same_v<T, std::nullptr_t>;

template <class T>
using range_ops = std::void_t<decltype(std::declval<const T&>().begin()), decltype(std::declval<const T&>().end())>;
template <class T>
inline constexpr bool Range = is_detected<range_ops, T>;

template <class T>
using optional_ops = std::void_t<decltype(std::declval<const T&>().has_value()), decltype(*std::declval<const T&>()),
                                 typename T::value_type>;
template <class T>
inline constexpr bool OptionalLike = is_detected<optional_ops, T> && !Range<T>;

template <class T>
using variant_ops = std::void_t<decltype(std::declval<const T&>().index()),
                                decltype(std::declval<const T&>().valueless_by_exception())>;
template <class T>
inline constexpr bool VariantLike = is_detected<variant_ops, T>;

template <class T>
using tuple_size_of = decltype(std::tuple_size<T>::value);
template <class T>
inline constexpr bool TupleLike = is_detected<tuple_size_of, T> && !Range<T>;

template <class T>
void print_value(std::string& out, const T& value) {
  Printer<T>::print(out, value);
}

template <class T>
void append_utf8(std::string& out, const T& text) {
#if defined(__cpp_char8_t)
  const std::u8string_view view(text);
  out += "u8";
  append_quoted(out, std::string_view(reinterpret_cast<const char*>(view.data()), view.size()));
#else
  static_cast<void>(out);
  static_cast<void>(text);
#endif
}

// Makes get<I>(value) below parse as a call of a template before C++20, so
// that argument-dependent lookup finds the tuple's own get.
template <std::size_t I>
void get() = delete;

template <class T, std::size_t... I>
void print_tuple(std::string& out, const T& value, std::index_sequence<I...>) {
  out += '(';
  // get<I> through argument-dependent lookup, as for structured bindings.
  ((out += (I == 0 ? "" : ", "), print_value(out, get<I>(value))), ...);
  out += ')';
}

template <class T>
void print_builtin(std::string& out, const T& value) {
  if constexpr (StringLike<T>) {
    if constexpr (std::is_pointer_v<T>) {
      if (value == nullptr) {
        out += "nullptr";
        return;
      }
    }
    append_quoted(out, std::string_view(value));
  } else if constexpr (Utf8StringLike<T>) {
    if constexpr (std::is_pointer_v<T>) {
      if (value == nullptr) {
        out += "nullptr";
        return;
      }
    }
    append_utf8(out, value);
  } else if constexpr (std::is_same_v<T, bool>) {
    out += value ? "true" : "false";
  } else if constexpr (is_char_type<T>) {
    append_small(out, static_cast<int>(value));
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    append_signed(out, static_cast<long long>(value));
  } else if constexpr (std::is_integral_v<T>) {
    append_unsigned(out, static_cast<unsigned long long>(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    append_float(out, value);
  } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
    out += "nullptr";
  } else if constexpr (std::is_pointer_v<T> || std::is_member_pointer_v<T>) {
    if constexpr (std::is_pointer_v<T>) {
      if (value == nullptr) {
        out += "nullptr";
      } else {
        append_pointer(out, reinterpret_cast<const void*>(value));
      }
    } else {
      out += value == nullptr ? "nullptr" : "<member pointer>";
    }
  } else if constexpr (std::is_same_v<T, std::byte>) {
    append_byte(out, static_cast<unsigned>(value));
  } else if constexpr (DurationLike<T>) {
    print_value(out, value.count());
    append_duration_unit(out, static_cast<long long>(T::period::num), static_cast<long long>(T::period::den));
  } else if constexpr (ErrorCodeLike<T>) {
    out += value.category().name();
    out += ':';
    append_signed(out, value.value());
    out += " (";
    out += value.message();
    out += ')';
  } else if constexpr (PathLike<T>) {
    append_quoted(out, value.string());
  } else if constexpr (Streamable<T> && (std::is_class_v<T> || std::is_enum_v<T>)) {
    append_streamed(out, [](std::ostream& os, const void* p) { os << *static_cast<const T*>(p); }, &value);
  } else if constexpr (std::is_enum_v<T>) {
    print_value(out, static_cast<std::underlying_type_t<T>>(value));
  } else if constexpr (OptionalLike<T>) {
    if (value.has_value()) {
      out += "optional(";
      print_value(out, *value);
      out += ')';
    } else {
      out += "nullopt";
    }
  } else if constexpr (VariantLike<T>) {
    if (value.valueless_by_exception()) {
      out += "valueless variant";
    } else {
      // visit through argument-dependent lookup: <variant> is the user's.
      visit([&out](const auto& held) { print_value(out, held); }, value);
    }
  } else if constexpr (TupleLike<T>) {
    print_tuple(out, value, std::make_index_sequence<std::tuple_size<T>::value>{});
  } else if constexpr (Range<T>) {
    out += '{';
    std::size_t shown = 0;
    std::size_t skipped = 0;
    for (const auto& element : value) {
      if (shown == kRangeLimit) {
        ++skipped;
        continue;
      }
      if (shown++ > 0) out += ", ";
      print_value(out, element);
    }
    if (skipped > 0) {
      out += ", ... (";
      append_unsigned(out, skipped);
      out += " more)";
    }
    out += '}';
  } else if constexpr (spelled_name<T>() == "std::nullopt_t") {
    out += "nullopt";
  } else if constexpr (spelled_name<T>() == "std::monostate") {
    out += "monostate";
  } else {
    out += "<value>";
  }
}

}  // namespace detail

template <class T>
struct Printer {
  static void print(std::string& out, const T& value) { detail::print_builtin(out, value); }
};

// Arrays print as ranges; a char array is a string.
template <class T, std::size_t N>
struct Printer<T[N]> {
  static void print(std::string& out, const T (&value)[N]) {
    if constexpr (detail::is_char_type<T> && sizeof(T) == 1) {
      std::string_view text(reinterpret_cast<const char*>(value), N);
      if (!text.empty() && text.back() == '\0') text.remove_suffix(1);
      if constexpr (detail::Utf8StringLike<const T*>) out += "u8";
      detail::append_quoted(out, text);
    } else {
      out += '{';
      for (std::size_t i = 0; i < N; ++i) {
        if (i == detail::kRangeLimit) {
          out += ", ...";
          break;
        }
        if (i > 0) out += ", ";
        detail::print_value(out, value[i]);
      }
      out += '}';
    }
  }
};

template <class T>
std::string to_text(const T& value) {
  std::string out;
  detail::print_value(out, value);
  return out;
}

}  // namespace harness::check
