// The per-thread capture slot, the per-thread line assembly, and the
// dispatch of writes to sink or stream.
#include "harness/platform/capture.hpp"

#include <atomic>
#include <new>
#include <utility>

#include "harness/platform/fork_guard.hpp"
#include "harness/platform/panic.hpp"
#include "harness/platform/stdio.hpp"

namespace harness::platform {
namespace {

// The calling thread's capture: its sink and the bytes after its last line
// feed, which wait for the rest of their line.
struct ThreadCapture {
  SinkRef sink;
  std::string pending;
};

// A plain pointer (no destructor), so the dispatch can still read it while
// the thread's thread_locals are destroyed.
thread_local ThreadCapture* slot = nullptr;
thread_local bool slot_gone = false;

enum class Target { Out, Err };

support::IoResult<void> write_real(Target target, std::string_view bytes);

// Adds bytes to the sink unless it is closed; returns whether it took them.
bool append(CaptureSink& sink, std::string_view bytes) {
  std::lock_guard lock(sink.mutex);
  if (sink.dropped) return true;
  if (sink.closed) return false;
  sink.bytes.append(bytes);
  return true;
}

// Moves the unfinished line into the sink (or, when it is closed, to
// standard error, as the stream it was meant for is no longer known).
void flush_pending(ThreadCapture& capture) {
  if (capture.pending.empty()) return;
  std::string line = std::exchange(capture.pending, {});
  if (!capture.sink || !append(*capture.sink, line)) (void)write_real(Target::Err, line);
}

// Owns the slot's storage; its destruction at thread exit hands over the
// unfinished line and sends any later output to the real streams.
struct SlotOwner {
  ThreadCapture capture;
  ~SlotOwner() {
    flush_pending(capture);
    slot = nullptr;
    slot_gone = true;
  }
};
thread_local SlotOwner slot_owner;

// Set while a machine-readable report owns standard output.
std::atomic<bool> stray_stdout_to_stderr{false};

support::IoResult<void> write_real(Target target, std::string_view bytes) {
  if (target == Target::Out && !stray_stdout_to_stderr.load(std::memory_order_relaxed))
    return stdout_write_all(bytes);
  return stderr_write_all(bytes);
}

support::IoResult<void> dispatch(Target target, std::string_view bytes) {
  ThreadCapture* capture = slot;
  if (capture == nullptr || !capture->sink) return write_real(target, bytes);
  const std::size_t line_end = bytes.rfind('\n');
  if (line_end == std::string_view::npos) {
    capture->pending.append(bytes);
    return {};
  }
  // Whole lines go in at once; the rest waits for its line feed.
  std::string_view lines = bytes.substr(0, line_end + 1);
  std::string joined;
  if (!capture->pending.empty()) {
    joined = std::exchange(capture->pending, {});
    joined.append(lines);
    lines = joined;
  }
  capture->pending.assign(bytes.substr(line_end + 1));
  if (append(*capture->sink, lines)) return {};
  return write_real(target, lines);
}

}  // namespace

SinkRef set_output_capture(SinkRef sink) {
  if (slot == nullptr) {
    if (slot_gone || !sink) return nullptr;
    slot = &slot_owner.capture;
  }
  flush_pending(*slot);
  return std::exchange(slot->sink, std::move(sink));
}

void forget_output_capture_after_fork() noexcept {
  if (slot == nullptr) return;
  // Left unreleased: the copy must not be the one that destroys a sink
  // whose lock another thread of the original may have held.
  new (&slot->sink) SinkRef();
  slot->pending.clear();
}

SinkRef current_output_capture() { return slot != nullptr ? slot->sink : nullptr; }

void flush_pending_output() {
  if (slot != nullptr) flush_pending(*slot);
}

support::IoResult<void> write_stdout(std::string_view bytes) { return dispatch(Target::Out, bytes); }

support::IoResult<void> write_stderr(std::string_view bytes) { return dispatch(Target::Err, bytes); }

void set_uncaptured_stdout_to_stderr(bool on) { stray_stdout_to_stderr.store(on, std::memory_order_relaxed); }

void run_started_thread(const std::function<void()>& prelude, void* context, std::string_view starter,
                        const std::function<void()>& body) {
  auto panic = catch_panic([&] {
    if (prelude) prelude();
    exchange_test_context(context);
    body();
  });
  if (!panic) return;
  // A forked copy has no test to report to: the failure is its end.
  if (in_forked_child()) end_forked_child(true);
  // Without a capture (--no-capture) the test is not known: the hook's
  // report on standard error is all there is.
  const SinkRef sink = current_output_capture();
  if (!sink) return;
  {
    std::lock_guard lock(sink->mutex);
    if (!sink->closed) {
      if (!sink->thread_panic)
        sink->thread_panic = panic->is_text() ? panic->text() : "panic payload of type " + panic->type_name();
      return;
    }
  }
  std::string note = "note: the thread that panicked was started by test '";
  note += starter;
  note += "', which had already finished; its result stands\n";
  (void)stderr_write_all(note);
}

ThreadStartHook capture_inheriting_hook() {
  return [] {
    SinkRef sink = current_output_capture();
    return std::function<void()>([sink = std::move(sink)]() mutable {
      set_output_capture(std::move(sink));
    });
  };
}

}  // namespace harness::platform
