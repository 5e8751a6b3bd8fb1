// The process-wide panic hook, the panic exception and its classification,
// and the terminate handler that reports panics which cannot unwind.
#include "harness/platform/panic.hpp"

#include <cxxabi.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>

#include "harness/platform/capture.hpp"
#include "harness/platform/fatal_report.hpp"
#include "harness/platform/stdio.hpp"
#include "harness/platform/system.hpp"
#include "harness/platform/thread.hpp"

namespace harness::platform {
namespace {

// The hook in force; owned by hook_mutex(). Null means the default hook.
// Both are leaked so that panics during static destruction still work.
std::mutex& hook_mutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::shared_ptr<const PanicHook>& hook_slot() {
  static auto* slot = new std::shared_ptr<const PanicHook>;
  return *slot;
}

// Process-wide switch; atomic, so it needs no lock.
std::atomic<bool> aborts_on_panic{false};

// Set while this thread runs the hook: a panic inside it must not recurse.
thread_local bool running_hook = false;

// A caught exception, classified.
struct Caught {
  PanicPayload payload;
  std::optional<PanicLocation> location;
  bool reported = false;
};

std::string demangled(const char* mangled) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  if (status == 0 && name) return name.get();
  return mangled;
}

// Must run inside a catch block. Rethrowing is the only portable way to ask
// an exception_ptr for its type; the order of the handlers matters, as a
// Panic must not be mistaken for an unknown type.
Caught classify_current() {
  try {
    throw;
  } catch (const Panic& panic) {
    return {panic.payload(), panic.location(), panic.reported()};
  } catch (const std::string& text) {
    return {PanicPayload::text(text), std::nullopt};
  } catch (const char* text) {
    return {PanicPayload::text(text != nullptr ? text : ""), std::nullopt};
  } catch (const std::exception& error) {
    return {PanicPayload::text(error.what()), std::nullopt};
  } catch (...) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    std::string name = type != nullptr ? demangled(type->name()) : "<foreign exception>";
    return {PanicPayload::opaque(std::move(name)), std::nullopt};
  }
}

Caught classify(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (...) {
    return classify_current();
  }
}

std::string_view message_of(const PanicPayload& payload, std::string& scratch) {
  if (payload.is_text()) return payload.text();
  scratch = "panic payload of type " + payload.type_name();
  return scratch;
}

[[noreturn]] void abort_with(std::string_view why) {
  // The real stream: this thread's capture may never be read again.
  (void)stderr_write_all(why);
  expect_abort();
  abort_process();
}

// The report of a panic written without allocating, piece by piece, on the
// real standard error: for a hook that ran out of memory.
void report_without_memory(const PanicInfo& info) {
  std::lock_guard lock(stderr_mutex());
  const auto put = [](std::string_view text) { (void)stderr_write_all(text); };
  const auto put_number = [&put](std::uint32_t value) {
    char digits[16];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
    put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  };
  put("thread '");
  put(current_thread_name());
  put("' panicked");
  if (info.location) {
    put(" at ");
    put(info.location->file);
    put(":");
    put_number(info.location->line);
    put(":");
    put_number(info.location->column);
  }
  put(":\n");
  put(info.payload.is_text() ? info.payload.text() : info.payload.type_name());
  put("\n(the panic hook ran out of memory: this report is not in the test's captured output)\n");
}

thread_local bool terminating = false;

[[noreturn]] void on_terminate() {
  // A second terminate on this thread came from inside our own handling.
  if (terminating) std::abort();
  terminating = true;
  std::exception_ptr in_flight = std::current_exception();
  if (!in_flight) {
    const PanicPayload payload = PanicPayload::text("terminate called without an active exception");
    run_hook({payload, std::nullopt, false});
    expect_abort();
    abort_process();
  }
  const Caught caught = classify(in_flight);
  if (caught.reported) {
    // The hook already showed the message; say why the process now ends.
    const PanicPayload payload = PanicPayload::text("panic in a function that cannot unwind");
    run_hook({payload, caught.location, false});
  } else {
    run_hook({caught.payload, caught.location, false});
  }
  expect_abort();
  abort_process();
}

}  // namespace

void set_hook(PanicHook hook) {
  auto replacement = std::make_shared<const PanicHook>(std::move(hook));
  std::shared_ptr<const PanicHook> previous;
  {
    std::lock_guard lock(hook_mutex());
    previous = std::exchange(hook_slot(), std::move(replacement));
  }
  // The previous hook (and whatever it captured) dies outside the lock.
}

PanicHook take_hook() {
  std::shared_ptr<const PanicHook> taken;
  {
    std::lock_guard lock(hook_mutex());
    taken = std::exchange(hook_slot(), nullptr);
  }
  if (!taken || !*taken) return default_hook;
  return *taken;
}

void default_hook(const PanicInfo& info) {
  std::string report = "thread '";
  report += current_thread_name();
  report += "' panicked";
  if (info.location) {
    report += " at " + info.location->file + ":" + std::to_string(info.location->line) + ":" +
              std::to_string(info.location->column);
  }
  report += ":\n";
  std::string scratch;
  report += message_of(info.payload, scratch);
  report += '\n';
  // One write, so the report is never interleaved with other output.
  (void)write_stderr(report);
}

void run_hook(const PanicInfo& info) {
  // A hook that panics would otherwise call itself without end.
  if (running_hook) abort_with("thread panicked while running the panic hook; aborting\n");
  // Called outside the lock: a hook may replace the hook, or block forever
  // on the stream locks while the process aborts.
  std::shared_ptr<const PanicHook> hook;
  {
    std::lock_guard lock(hook_mutex());
    hook = hook_slot();
  }
  running_hook = true;
  try {
    if (hook && *hook)
      (*hook)(info);
    else
      default_hook(info);
  } catch (const std::bad_alloc&) {
    // A test that holds on to nearly all memory still fails normally.
    report_without_memory(info);
  } catch (...) {
    abort_with("the panic hook threw an exception; aborting\n");
  }
  running_hook = false;
}

[[noreturn]] void panic(std::string message, support::SourcePlace where) {
  panic_with(PanicPayload::text(std::move(message)), PanicLocation{where.file_name(), where.line(), where.column()});
}

[[noreturn]] void panic_with(PanicPayload payload, PanicLocation location) {
  // Aborting bodies never unwind: the hook learns it first, to rescue output.
  if (panic_aborts()) {
    run_hook({payload, std::move(location), false});
    expect_abort();
    abort_process();
  }
  Panic thrown(std::move(payload), std::move(location));
  run_hook({thrown.payload(), thrown.location(), true});
  thrown.mark_reported();
  // Moved, not copied: copying the message could fail for want of memory.
  throw std::move(thrown);
}

void set_panic_aborts(bool aborts) { aborts_on_panic.store(aborts, std::memory_order_relaxed); }

bool panic_aborts() { return aborts_on_panic.load(std::memory_order_relaxed); }

PanicPayload current_exception_payload() {
  if (!std::current_exception()) return PanicPayload::text("");
  return classify_current().payload;
}

HARNESS_CATCHES_THREAD_END std::optional<PanicPayload> catch_panic(const std::function<void()>& fn) {
  try {
    fn();
    return std::nullopt;
  } catch (abi::__forced_unwind&) {
    // Thread cancellation and pthread_exit must finish unwinding.
    throw;
  } catch (...) {
    Caught caught = classify_current();
    if (!caught.reported) run_hook({caught.payload, caught.location, true});
    return std::move(caught.payload);
  }
}

void install_terminate_handler() {
  static std::once_flag once;
  std::call_once(once, [] { std::set_terminate(on_terminate); });
}

int run_main(const std::function<void()>& body) {
  secure_standard_io();
  install_terminate_handler();
  if (catch_panic(body)) exit_process(101);
  return 0;
}

}  // namespace harness::platform
