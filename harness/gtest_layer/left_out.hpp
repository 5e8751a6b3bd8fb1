// What this layer leaves out stops compilation with one message naming it:
// event listeners and other GoogleTest internals. Such a suite keeps its
// GoogleTest build and runs under harness-run.
#pragma once

#include <string>

namespace harness::gtest_layer {
template <class T>
inline constexpr bool left_out = false;
}  // namespace harness::gtest_layer

#define GTEST_LAYER_LEFT_OUT_(FEATURE)                                                                 \
  static_assert(::harness::gtest_layer::left_out<T>, FEATURE " is not supported by harness::gtest: "  \
                                                             "build the suite with GoogleTest and run " \
                                                             "it with harness-run")

namespace testing {

class TestInfo;

// Deriving from a listener or reaching the listeners stops here.
template <class T = void>
struct LeftOutListener {
  GTEST_LAYER_LEFT_OUT_("TestEventListener (GoogleTest's event listeners)");
};
using TestEventListener = LeftOutListener<>;
using EmptyTestEventListener = LeftOutListener<>;
using TestEventListeners = LeftOutListener<>;

class UnitTest {
 public:
  static UnitTest* GetInstance() {
    static UnitTest instance;
    return &instance;
  }
  template <class T = void>
  LeftOutListener<T>& listeners() {
    GTEST_LAYER_LEFT_OUT_("UnitTest::listeners() (GoogleTest's event listeners)");
    return *static_cast<LeftOutListener<T>*>(nullptr);
  }
  // The running test of this thread; null outside a test.
  const TestInfo* current_test_info() const;
};

namespace internal {
// Output capture is the harness's own, per test.
template <class T = void>
void CaptureStdout() {
  GTEST_LAYER_LEFT_OUT_("testing::internal::CaptureStdout (GoogleTest internals)");
}
template <class T = void>
void CaptureStderr() {
  GTEST_LAYER_LEFT_OUT_("testing::internal::CaptureStderr (GoogleTest internals)");
}
template <class T = void>
std::string GetCapturedStdout() {
  GTEST_LAYER_LEFT_OUT_("testing::internal::GetCapturedStdout (GoogleTest internals)");
  return {};
}
template <class T = void>
std::string GetCapturedStderr() {
  GTEST_LAYER_LEFT_OUT_("testing::internal::GetCapturedStderr (GoogleTest internals)");
  return {};
}
}  // namespace internal

}  // namespace testing
