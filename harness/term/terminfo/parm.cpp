// The state machine of parameterised-string expansion: literals, stack
// operations, variables, constants, conditionals and format directives.
#include "harness/term/terminfo/parm.hpp"

#include <climits>
#include <vector>

namespace harness::term::terminfo::parm {
namespace {

using Result = std::expected<std::string, std::string>;

enum class State {
  Literal,
  AfterPercent,
  StoreVariable,
  LoadVariable,
  ParamDigit,
  CharLiteral,
  CharLiteralEnd,
  IntLiteral,
  FormatSpec,
  SkipToElse,
  SkipToElsePercent,
  SkipToEnd,
  SkipToEndPercent,
};

enum class SpecPart { FlagsPart, WidthPart, PrecisionPart };

std::unexpected<std::string> fail(std::string message) { return std::unexpected(std::move(message)); }

// The byte as the character of the same code point, in UTF-8.
std::string byte_as_char(unsigned char byte) {
  if (byte < 0x80) return std::string(1, static_cast<char>(byte));
  return {static_cast<char>(0xC0 | (byte >> 6)), static_cast<char>(0x80 | (byte & 0x3F))};
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// One expansion in progress. The seek states carry `level`, IntLiteral
// carries `int_value`, FormatSpec carries `flags` and `part`.
class Machine {
 public:
  Machine(std::span<const Param> params, Variables& vars) : vars_(vars) {
    for (std::size_t i = 0; i < params.size() && i < params_.size(); ++i) params_[i] = params[i];
  }

  Result run(std::string_view bytes) {
    out_.reserve(bytes.size());
    for (const char c : bytes) {
      if (auto error = step(c)) return fail(std::move(*error));
      if (out_.size() > max_output) return fail("expansion too long");
    }
    return std::move(out_);
  }

 private:
  using Error = std::optional<std::string>;

  // Advances the machine by one input byte; returns the error that ends the
  // expansion, if any.
  Error step(char c) {
    switch (state_) {
      case State::Literal:
        if (c == '%')
          state_ = State::AfterPercent;
        else
          out_.push_back(c);
        return {};
      case State::AfterPercent: {
        state_ = State::Literal;
        return after_percent(c);
      }
      case State::StoreVariable: return store_variable(c);
      case State::LoadVariable: return load_variable(c);
      case State::ParamDigit:
        state_ = State::Literal;
        if (c < '1' || c > '9') return "bad param number";
        stack_.push_back(params_[static_cast<std::size_t>(c - '1')]);
        return {};
      case State::CharLiteral:
        stack_.push_back(static_cast<unsigned char>(c));
        state_ = State::CharLiteralEnd;
        return {};
      case State::CharLiteralEnd:
        if (c != '\'') return "malformed character constant";
        state_ = State::Literal;
        return {};
      case State::IntLiteral: return int_literal(c);
      case State::FormatSpec: return format_spec(c);
      // Skipped text is scanned only for "%" sequences that open, close or
      // divide a conditional.
      case State::SkipToElse:
      case State::SkipToEnd:
        if (c == '%') state_ = state_ == State::SkipToElse ? State::SkipToElsePercent : State::SkipToEndPercent;
        return {};
      case State::SkipToElsePercent:
      case State::SkipToEndPercent: return skip_percent(c);
    }
    return {};
  }

  // The byte after "%": an operation, or the start of a longer sequence.
  Error after_percent(char c) {
    switch (c) {
      case '%': out_.push_back('%'); return {};
      case 'c': {
        auto x = pop();
        if (!x) return x.error();
        // A NUL would end the string at the terminal's side; 0x80 stands in.
        out_.push_back(*x == 0 ? static_cast<char>(0x80) : static_cast<char>(*x & 0xFF));
        return {};
      }
      case 'd': case 'o': case 'x': case 'X': case 's': return convert(*format_op_from_char(c), Flags{});
      case 'p': state_ = State::ParamDigit; return {};
      case 'P': state_ = State::StoreVariable; return {};
      case 'g': state_ = State::LoadVariable; return {};
      case '\'': state_ = State::CharLiteral; return {};
      case '{':
        state_ = State::IntLiteral;
        int_value_ = 0;
        return {};
      case 'l': return stack_.empty() ? "stack is empty" : "a non-str was used with %l";
      case '+': case '-': case '*': case '/': case 'm': case '&': case '^': case '|':
      case '=': case '<': case '>': case 'A': case 'O': return binary(c);
      // "!" counts zero and negatives as false, like "A" and "O" do.
      case '!': case '~': {
        if (stack_.empty()) return "stack is empty";
        Param& top = stack_.back();
        top = c == '!' ? (top <= 0 ? 1 : 0) : ~top;
        return {};
      }
      case 'i':
        params_[0] = wrapping_add(params_[0], 1);
        params_[1] = wrapping_add(params_[1], 1);
        return {};
      case '?': case ';': return {};
      // %t pops the condition; a false one skips the then-part. %? only
      // marks where the condition starts and needs no action.
      case 't': {
        auto x = pop();
        if (!x) return x.error();
        if (*x == 0) enter(State::SkipToElse, 0);
        return {};
      }
      // Reached only after a then-part that ran: the else-part is skipped.
      case 'e': enter(State::SkipToEnd, 0); return {};
      // Flags need ":" first, since %- and %+ are arithmetic.
      case ':': case '#': case ' ': case '.': {
        Flags flags;
        flags.alternate_form = c == '#';
        flags.space_sign = c == ' ';
        begin_spec(flags, c == '.' ? SpecPart::PrecisionPart : SpecPart::FlagsPart);
        return {};
      }
      default:
        if (is_digit(c)) {
          Flags flags;
          flags.width = static_cast<std::size_t>(c - '0');
          begin_spec(flags, SpecPart::WidthPart);
          return {};
        }
        return "unrecognized format option " + byte_as_char(static_cast<unsigned char>(c));
    }
  }

  // Binary operations take y from the top and x below it, and push x op y.
  Error binary(char op) {
    auto y = pop();
    if (!y) return y.error();
    auto x = pop();
    if (!x) return x.error();
    const Param a = *x;
    const Param b = *y;
    Param result = 0;
    switch (op) {
      // +, - and * wrap around in 32 bits, computed unsigned to stay defined.
      case '+': result = wrapping_add(a, b); break;
      case '-': result = static_cast<Param>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b)); break;
      case '*': result = static_cast<Param>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b)); break;
      case '/':
      case 'm':
        // Both cases have no defined result and would trap.
        if (b == 0) return "division by zero";
        if (a == INT_MIN && b == -1) return "division overflow";
        result = op == '/' ? a / b : a % b;
        break;
      case '&': result = a & b; break;
      case '^': result = a ^ b; break;
      case '|': result = a | b; break;
      case '=': result = a == b; break;
      case '<': result = a < b; break;
      case '>': result = a > b; break;
      case 'A': result = a > 0 && b > 0; break;
      case 'O': result = a > 0 || b > 0; break;
      default: break;
    }
    stack_.push_back(result);
    return {};
  }

  // Variable names: "A"-"Z" are static, "a"-"z" dynamic.
  Param* variable(char c) {
    if (c >= 'A' && c <= 'Z') return &vars_.static_vars[static_cast<std::size_t>(c - 'A')];
    if (c >= 'a' && c <= 'z') return &vars_.dynamic_vars[static_cast<std::size_t>(c - 'a')];
    return nullptr;
  }

  Error store_variable(char c) {
    state_ = State::Literal;
    Param* slot = variable(c);
    if (slot == nullptr) return "bad variable name in %P";
    auto x = pop();
    if (!x) return x.error();
    *slot = *x;
    return {};
  }

  Error load_variable(char c) {
    state_ = State::Literal;
    const Param* slot = variable(c);
    if (slot == nullptr) return "bad variable name in %g";
    stack_.push_back(*slot);
    return {};
  }

  // Inside %{...}: decimal digits only, no sign, within the signed range.
  Error int_literal(char c) {
    if (c == '}') {
      stack_.push_back(int_value_);
      state_ = State::Literal;
      return {};
    }
    if (!is_digit(c)) return "bad int constant";
    const std::int64_t next = std::int64_t{int_value_} * 10 + (c - '0');
    if (next > INT_MAX) return "int constant too large";
    int_value_ = static_cast<Param>(next);
    return {};
  }

  // Inside a format directive such as %:-5.2d.
  Error format_spec(char c) {
    switch (c) {
      case '#': case ' ': case '-': case '+':
        if (part_ != SpecPart::FlagsPart) return "invalid format specifier";
        if (c == '#') flags_.alternate_form = true;
        if (c == ' ') flags_.space_sign = true;
        if (c == '-') flags_.left_justify = true;
        if (c == '+') flags_.show_sign = true;
        return {};
      case '.':
        if (part_ == SpecPart::PrecisionPart) return "invalid format specifier";
        part_ = SpecPart::PrecisionPart;
        return {};
      default: break;
    }
    if (is_digit(c)) return spec_digit(static_cast<std::size_t>(c - '0'));
    if (auto op = format_op_from_char(c)) {
      state_ = State::Literal;
      return convert(*op, flags_);
    }
    return "invalid format specifier";
  }

  // Width and precision accumulate with wrap-around; a wrap that makes the
  // value smaller is reported.
  Error spec_digit(std::size_t digit) {
    if (part_ == SpecPart::FlagsPart) {
      flags_.width = digit;
      part_ = SpecPart::WidthPart;
      return {};
    }
    std::size_t& field = part_ == SpecPart::WidthPart ? flags_.width : flags_.precision;
    const std::size_t next = field * 10 + digit;
    if (next < field) return part_ == SpecPart::WidthPart ? "format width overflow" : "format precision overflow";
    field = next;
    return {};
  }

  // A "%" sequence in skipped text. Nested %? ... %; pairs raise and lower
  // the level; %e ends the skipping only for our own then-part, and only at
  // level 0, so that else-if chains evaluate their next condition.
  Error skip_percent(char c) {
    const bool to_else = state_ == State::SkipToElsePercent;
    const State skipping = to_else ? State::SkipToElse : State::SkipToEnd;
    if (c == ';') {
      if (level_ == 0)
        state_ = State::Literal;
      else
        enter(skipping, level_ - 1);
    } else if (c == 'e' && to_else && level_ == 0) {
      state_ = State::Literal;
    } else if (c == '?') {
      enter(skipping, level_ + 1);
    } else {
      state_ = skipping;
    }
    return {};
  }

  // Pops the value and appends its conversion.
  Error convert(FormatOp op, const Flags& flags) {
    auto x = pop();
    if (!x) return x.error();
    auto text = format(*x, op, flags);
    if (!text) return text.error();
    out_ += *text;
    return {};
  }

  std::expected<Param, std::string> pop() {
    if (stack_.empty()) return fail("stack is empty");
    const Param top = stack_.back();
    stack_.pop_back();
    return top;
  }

  void enter(State state, std::size_t level) {
    state_ = state;
    level_ = level;
  }

  void begin_spec(const Flags& flags, SpecPart part) {
    state_ = State::FormatSpec;
    flags_ = flags;
    part_ = part;
  }

  static Param wrapping_add(Param a, Param b) {
    return static_cast<Param>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
  }

  Variables& vars_;
  std::array<Param, 9> params_{};
  std::vector<Param> stack_;
  std::string out_;
  State state_ = State::Literal;
  std::size_t level_ = 0;
  Param int_value_ = 0;
  Flags flags_;
  SpecPart part_ = SpecPart::FlagsPart;
};

}  // namespace

std::expected<std::string, std::string> expand(std::string_view bytes, std::span<const Param> params,
                                               Variables& vars) {
  return Machine(params, vars).run(bytes);
}

}  // namespace harness::term::terminfo::parm
