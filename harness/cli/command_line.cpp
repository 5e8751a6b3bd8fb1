// Scanning of long options, short option groups and free arguments, and the
// duplicate check that follows.
#include "harness/cli/command_line.hpp"

#include "harness/platform/stdio.hpp"
#include "harness/platform/system.hpp"
#include "harness/support/utf8.hpp"

namespace harness::cli {
namespace {

// The row a typed name selects: a one-byte name is a short name, anything
// longer a long name. Exact matches only.
std::optional<std::size_t> find_row(std::span<const OptGroup> table, std::string_view name) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    const OptGroup& row = table[i];
    if (name.size() == 1 ? (row.has_short() && row.short_name == name[0]) : (row.has_long() && row.long_name == name))
      return i;
  }
  return std::nullopt;
}

std::string unrecognized(std::string_view name) { return "Unrecognized option: '" + std::string(name) + "'"; }

// The next character of a short option group: one UTF-8 sequence, or a
// single byte where the text is not valid UTF-8.
std::string_view next_character(std::string_view text) {
  std::size_t invalid = 0;
  const std::size_t length = support::utf8_sequence_length(text, &invalid);
  return text.substr(0, length != 0 ? length : 1);
}

class Scanner {
 public:
  Scanner(std::span<const OptGroup> table, std::span<const std::string> args)
      : table_(table), args_(args), occurrences_(table.size()) {}

  std::expected<CommandLine, std::string> run() {
    for (next_ = 0; next_ < args_.size();) {
      const std::string& arg = args_[next_++];
      if (arg.size() < 2 || arg[0] != '-') {
        free_.push_back(arg);
      } else if (arg == "--") {
        free_.insert(free_.end(), args_.begin() + static_cast<std::ptrdiff_t>(next_), args_.end());
        break;
      } else if (arg.starts_with("--")) {
        if (auto error = scan_long(std::string_view(arg).substr(2))) return std::unexpected(std::move(*error));
      } else if (auto error = scan_short_group(std::string_view(arg).substr(1))) {
        return std::unexpected(std::move(*error));
      }
    }
    for (std::size_t i = 0; i < table_.size(); ++i) {
      if (table_[i].kind != OptKind::Repeatable && occurrences_[i].size() > 1)
        return std::unexpected("Option '" + table_[i].display_name() + "' given more than once");
    }
    return CommandLine(table_, std::move(occurrences_), std::move(free_));
  }

 private:
  // "--name" or "--name=value"; the value may be empty.
  std::optional<std::string> scan_long(std::string_view text) {
    const std::size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    std::optional<std::string> attached;
    if (equals != std::string_view::npos) attached = std::string(text.substr(equals + 1));
    const auto row = find_row(table_, name);
    if (!row) return unrecognized(name);
    return record(*row, name, std::move(attached));
  }

  // "-abc": flags are recorded one by one; the first row taking a value ends
  // the group and takes the rest of it, or else the next argument.
  std::optional<std::string> scan_short_group(std::string_view group) {
    while (!group.empty()) {
      const std::string_view name = next_character(group);
      group.remove_prefix(name.size());
      const auto row = find_row(table_, name);
      if (!row) return unrecognized(name);
      if (table_[*row].takes_value()) {
        return record(*row, name, group.empty() ? std::nullopt : std::optional<std::string>(group));
      }
      if (auto error = record(*row, name, std::nullopt)) return error;
    }
    return std::nullopt;
  }

  // Records one occurrence of a row typed as `name`, taking the next
  // argument as its value when it needs one and none was attached.
  std::optional<std::string> record(std::size_t row, std::string_view name, std::optional<std::string> attached) {
    if (!table_[row].takes_value()) {
      if (attached) return "Option '" + std::string(name) + "' does not take an argument";
      occurrences_[row].emplace_back();
      return std::nullopt;
    }
    if (!attached) {
      // Whatever it looks like: "-x" and "--" are values here.
      if (next_ >= args_.size()) return "Argument to option '" + std::string(name) + "' missing";
      attached = args_[next_++];
    }
    occurrences_[row].push_back(std::move(attached));
    return std::nullopt;
  }

  std::span<const OptGroup> table_;
  std::span<const std::string> args_;
  std::size_t next_ = 0;  // index of the next unread argument
  std::vector<std::vector<CommandLine::Occurrence>> occurrences_;
  std::vector<std::string> free_;
};

}  // namespace

const std::vector<CommandLine::Occurrence>& CommandLine::occurrences_of(std::string_view name) const {
  if (const auto row = find_row(table_, name)) return occurrences_[*row];
  // A name missing from the table is a typo in the harness, not bad input.
  static_cast<void>(platform::stderr_write_all("internal error: no option named '" + std::string(name) + "'\n"));
  platform::exit_process(101);
}

std::optional<std::string> CommandLine::value(std::string_view name) const {
  for (const Occurrence& occurrence : occurrences_of(name)) {
    if (occurrence) return occurrence;
  }
  return std::nullopt;
}

std::vector<std::string> CommandLine::values(std::string_view name) const {
  std::vector<std::string> out;
  for (const Occurrence& occurrence : occurrences_of(name)) {
    if (occurrence) out.push_back(*occurrence);
  }
  return out;
}

std::expected<CommandLine, std::string> scan_command_line(std::span<const OptGroup> table,
                                                          std::span<const std::string> args) {
  return Scanner(table, args).run();
}

}  // namespace harness::cli
