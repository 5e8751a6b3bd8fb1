// The per-thread capture slot and the dispatch of writes to sink or stream.
#include "harness/platform/capture.hpp"

#include <utility>

#include "harness/platform/stdio.hpp"

namespace harness::platform {
namespace {

// The calling thread's slot. A plain pointer (no destructor), so the
// dispatch can still read it while the thread's thread_locals are destroyed.
thread_local SinkRef* slot = nullptr;
thread_local bool slot_gone = false;

// Owns the slot's storage; its destruction at thread exit drops the sink and
// sends any later output of this thread to the real streams.
struct SlotOwner {
  SinkRef sink;
  ~SlotOwner() {
    slot = nullptr;
    slot_gone = true;
  }
};
thread_local SlotOwner slot_owner;

CaptureSink* installed_sink() { return slot != nullptr ? slot->get() : nullptr; }

support::IoResult<void> append(CaptureSink& sink, std::string_view bytes) {
  std::lock_guard lock(sink.mutex);
  sink.bytes.append(bytes);
  return {};
}

}  // namespace

SinkRef set_output_capture(SinkRef sink) {
  if (slot == nullptr) {
    if (slot_gone || !sink) return nullptr;
    slot = &slot_owner.sink;
  }
  return std::exchange(*slot, std::move(sink));
}

SinkRef current_output_capture() { return slot != nullptr ? *slot : nullptr; }

support::IoResult<void> write_stdout(std::string_view bytes) {
  if (CaptureSink* sink = installed_sink()) return append(*sink, bytes);
  return stdout_write_all(bytes);
}

support::IoResult<void> write_stderr(std::string_view bytes) {
  if (CaptureSink* sink = installed_sink()) return append(*sink, bytes);
  return stderr_write_all(bytes);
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
