// An in-memory output for formatter tests: records every write and flush,
// and can be told to fail from a given write on.
#pragma once

#include <cerrno>
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "harness/formatters/output_location.hpp"
#include "harness/model/test_desc.hpp"

namespace harness::formatters::testing {

// Shared by the test and the output the formatter owns; one thread, no lock.
struct Recording {
  std::string bytes;
  std::vector<std::string> writes;
  std::size_t flushes = 0;
  // Writes accepted before every further write fails with a broken pipe.
  std::size_t writes_left = std::numeric_limits<std::size_t>::max();
};

class RecordingOutput final : public RawOutput {
 public:
  explicit RecordingOutput(std::shared_ptr<Recording> recording) : recording_(std::move(recording)) {}

  IoResult<void> write_all(std::string_view bytes) override {
    if (recording_->writes_left == 0) return support::io_fail_errno(EPIPE);
    --recording_->writes_left;
    recording_->writes.emplace_back(bytes);
    recording_->bytes += bytes;
    return {};
  }
  IoResult<void> flush() override {
    ++recording_->flushes;
    return {};
  }

 private:
  std::shared_ptr<Recording> recording_;
};

// A Raw location writing into `recording`.
inline OutputLocation recording_location(const std::shared_ptr<Recording>& recording) {
  return OutputLocation::raw(std::make_unique<RecordingOutput>(recording));
}

// A unit test descriptor with the given (static) name.
inline model::TestDesc unit_test(std::string_view name) {
  model::TestDesc desc;
  desc.name = model::TestName::static_name(name);
  desc.test_type = model::TestKind::Unit;
  return desc;
}

// A benchmark descriptor: its name is padded on the right.
inline model::TestDesc bench_test(std::string_view name) {
  model::TestDesc desc = unit_test(name);
  desc.name = desc.name.with_padding(model::NamePadMode::OnRight);
  return desc;
}

}  // namespace harness::formatters::testing
