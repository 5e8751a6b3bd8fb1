// Panics: payload classification, the hook's lifecycle, the default report,
// exactly-once reporting, and the paths that end the process.
#include "harness/platform/panic.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "harness/platform/capture.hpp"
#include "harness/platform/stdio.hpp"
#include "harness/platform/system.hpp"
#include "harness/platform/thread.hpp"

namespace harness_test_payload {
// The type sits in its own namespace so the opaque payload's type name has a fixed expected
// spelling.
struct Custom {
  int code;
};
}  // namespace harness_test_payload

namespace harness::platform {
namespace {

class PanicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The "threadsafe" death test style re-executes the test binary for each death test, which
    // suits tests that start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    install_stream_dispatch();
  }
  // take_hook puts the default hook back, and abort mode is switched off so later tests can unwind
  // again.
  void TearDown() override {
    (void)take_hook();
    set_output_capture(nullptr);
    set_panic_aborts(false);
  }
};

struct PayloadCase {
  const char* name;
  std::function<void()> raise;
  bool is_text;
  std::string value;  // the text, or the type name
};

// Panic, std::string, char pointers and std::exception subclasses become text, and anything else
// becomes an opaque payload carrying its type name. A null const char* turns into empty text.
TEST_F(PanicTest, PayloadsAreClassifiedByTheThrownType) {
  static char mutable_text[] = "char pointer";
  const std::vector<PayloadCase> cases = {
      {"Panic", [] { throw Panic("from panic", {"f.cpp", 1, 2}); }, true, "from panic"},
      {"std::string", [] { throw std::string("a string"); }, true, "a string"},
      {"const char*", [] { throw "a literal"; }, true, "a literal"},
      {"char*", [] { throw static_cast<char*>(mutable_text); }, true, "char pointer"},
      {"null const char*", [] { throw static_cast<const char*>(nullptr); }, true, ""},
      {"std::runtime_error", [] { throw std::runtime_error("runtime"); }, true, "runtime"},
      {"derived std::exception", [] { throw std::out_of_range("range"); }, true, "range"},
      {"int", [] { throw 42; }, false, "int"},
      {"custom struct", [] { throw harness_test_payload::Custom{7}; }, false,
       "harness_test_payload::Custom"},
      {"template", [] { throw std::vector<int>{}; }, false,
       "std::vector<int, std::allocator<int> >"},
  };
  for (const auto& c : cases) {
    try {
      c.raise();
      ADD_FAILURE() << c.name << " did not throw";
    } catch (...) {
      // current_exception_payload inspects the exception currently being handled, so it is called
      // inside the catch block.
      const PanicPayload payload = current_exception_payload();
      EXPECT_EQ(payload.is_text(), c.is_text) << c.name;
      EXPECT_EQ(c.is_text ? payload.text() : payload.type_name(), c.value) << c.name;
    }
  }
}

// With no exception being handled, the payload is text and the text is empty.
TEST_F(PanicTest, PayloadOutsideACatchBlockIsAnEmptyText) {
  const PanicPayload payload = current_exception_payload();
  EXPECT_TRUE(payload.is_text());
  EXPECT_EQ(payload.text(), "");
}

// Records every hook call.
struct HookLog {
  struct Call {
    std::string message;
    std::optional<PanicLocation> location;
    bool can_unwind;
  };
  std::vector<Call> calls;

  PanicHook hook() {
    // The hook captures `this`, so it records into this HookLog. A call stores the payload's text,
    // or its type name if the payload is opaque.
    return [this](const PanicInfo& info) {
      calls.push_back({info.payload.is_text() ? info.payload.text() : info.payload.type_name(),
                       info.location, info.can_unwind});
    };
  }
};

// take_hook hands back the hook that was set and makes the default the current hook again.
TEST_F(PanicTest, TakeHookReturnsTheSetHookAndRestoresTheDefault) {
  HookLog log;
  set_hook(log.hook());
  PanicHook taken = take_hook();
  const PanicPayload payload = PanicPayload::text("x");
  taken({payload, std::nullopt, true});
  EXPECT_EQ(log.calls.size(), 1u);

  // The default is in force again: the report goes to this thread's capture.
  auto sink = std::make_shared<CaptureSink>();
  set_output_capture(sink);
  // Because the log's hook was removed, run_hook now reaches the default, which reports into this
  // thread's sink under the name 'main'.
  run_hook({payload, std::nullopt, true});
  set_output_capture(nullptr);
  EXPECT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(sink->contents(), "thread 'main' panicked:\nx\n");

  // With nothing set, take_hook hands out the default hook itself.
  sink = std::make_shared<CaptureSink>();
  set_output_capture(sink);
  take_hook()({payload, std::nullopt, true});
  set_output_capture(nullptr);
  EXPECT_EQ(sink->contents(), "thread 'main' panicked:\nx\n");
}

TEST_F(PanicTest, AHookCanChainToThePreviousOne) {
  HookLog inner;
  set_hook(inner.hook());
  std::vector<std::string> order;
  // take_hook runs while the argument is built, so the outer hook wraps the inner one and the
  // inner one is no longer installed on its own.
  set_hook([previous = take_hook(), &order](const PanicInfo& info) {
    order.push_back("outer");
    previous(info);
  });
  const PanicPayload payload = PanicPayload::text("chained");
  // can_unwind is passed through the chain unchanged, so the inner hook sees false.
  run_hook({payload, std::nullopt, false});
  ASSERT_EQ(order.size(), 1u);
  ASSERT_EQ(inner.calls.size(), 1u);
  EXPECT_EQ(inner.calls[0].message, "chained");
  EXPECT_FALSE(inner.calls[0].can_unwind);
}

TEST_F(PanicTest, DefaultHookReportFormats) {
  struct Case {
    PanicPayload payload;
    std::optional<PanicLocation> location;
    std::string expected;
  };
  // The report is "thread 'NAME' panicked at FILE:LINE:COL:\nMESSAGE\n", with the " at ..." part
  // dropped when there is no location. Opaque payloads print as "panic payload of type T", and
  // multi-line text is kept unchanged.
  const std::vector<Case> cases = {
      {PanicPayload::text("boom"), PanicLocation{"src/a.cpp", 12, 5},
       "thread 'main' panicked at src/a.cpp:12:5:\nboom\n"},
      {PanicPayload::text("no place"), std::nullopt, "thread 'main' panicked:\nno place\n"},
      {PanicPayload::opaque("int"), std::nullopt,
       "thread 'main' panicked:\npanic payload of type int\n"},
      {PanicPayload::text("two\nlines"), std::nullopt, "thread 'main' panicked:\ntwo\nlines\n"},
  };
  for (const auto& c : cases) {
    auto sink = std::make_shared<CaptureSink>();
    set_output_capture(sink);
    default_hook({c.payload, c.location, true});
    set_output_capture(nullptr);
    EXPECT_EQ(sink->contents(), c.expected);
  }
}

TEST_F(PanicTest, PanicRunsTheHookWithItsLocationThenThrows) {
  HookLog log;
  set_hook(log.hook());
  std::uint32_t line = 0;
  try {
    // The line recorded is the one holding the panic call, which shows that panic captures its
    // caller's location.
    line = __LINE__ + 1;
    panic("with location");
  } catch (const Panic& thrown) {
    EXPECT_EQ(thrown.message(), "with location");
    // reported() is true because the hook already ran before the throw.
    EXPECT_TRUE(thrown.reported());
    EXPECT_EQ(thrown.location().line, line);
  }
  ASSERT_EQ(log.calls.size(), 1u);
  EXPECT_EQ(log.calls[0].message, "with location");
  EXPECT_TRUE(log.calls[0].can_unwind);
  ASSERT_TRUE(log.calls[0].location.has_value());
  EXPECT_EQ(log.calls[0].location->line, line);
  // Source paths are relative to the source root.
  EXPECT_EQ(log.calls[0].location->file, "tests/unit/platform/panic_test.cpp");
}

TEST_F(PanicTest, CatchPanicReportsEveryCaughtPanicExactlyOnce) {
  struct Case {
    const char* name;
    std::function<void()> body;
    const char* message;
    bool has_location;
  };
  // Whether panic() reported before throwing or a Panic was thrown by hand, each case must end
  // with exactly one hook call. Only Panic payloads carry a location.
  const std::vector<Case> cases = {
      {"panic()", [] { panic("via panic"); }, "via panic", true},
      {"Panic thrown by hand", [] { throw Panic("by hand", {"h.cpp", 3, 4}); }, "by hand", true},
      {"std::exception", [] { throw std::logic_error("logic"); }, "logic", false},
      {"int", [] { throw 5; }, "int", false},
  };
  for (const auto& c : cases) {
    HookLog log;
    set_hook(log.hook());
    const auto payload = catch_panic(c.body);
    ASSERT_TRUE(payload.has_value()) << c.name;
    ASSERT_EQ(log.calls.size(), 1u) << c.name;
    EXPECT_EQ(log.calls[0].message, c.message) << c.name;
    EXPECT_EQ(log.calls[0].location.has_value(), c.has_location) << c.name;
    EXPECT_TRUE(log.calls[0].can_unwind) << c.name;
  }
  HookLog quiet;
  set_hook(quiet.hook());
  // A body that returns normally gives nullopt and never calls the hook.
  EXPECT_FALSE(catch_panic([] {}).has_value());
  EXPECT_TRUE(quiet.calls.empty());
}

// A panic raised from inside the hook ends the process with this message instead of calling the
// hook again.
TEST_F(PanicTest, APanicInsideTheHookAbortsInsteadOfRecursing) {
  EXPECT_DEATH(
      {
        set_hook([](const PanicInfo&) { panic("again"); });
        panic("first");
      },
      "thread panicked while running the panic hook; aborting");
}

// A hook like the entry's: on a panic that cannot unwind, rescue this
// thread's capture onto standard output, then report through the default.
void install_rescuing_hook() {
  // On a panic that cannot unwind, the sink is taken out of the slot first, so the default report
  // after it reaches the real stream instead of the sink. The captured text is then written
  // straight to stdout.
  set_hook([](const PanicInfo& info) {
    if (!info.can_unwind) {
      if (SinkRef sink = set_output_capture(nullptr))
        (void)stdout_write_all("rescued: " + sink->contents());
    }
    default_hook(info);
  });
}

// A noexcept frame that the body's exception must cross.
void call_noexcept(const std::function<void()>& body) noexcept { body(); }

// An exception crossing a noexcept frame calls std::terminate. The installed handler then runs the
// hook with can_unwind false, so the captured text is rescued before the report.
TEST_F(PanicTest, AThrowThroughNoexceptRescuesTheCaptureAndAborts) {
  EXPECT_DEATH(
      {
        ::dup2(STDERR_FILENO, STDOUT_FILENO);  // the death test reads stderr only
        install_terminate_handler();
        install_rescuing_hook();
        set_output_capture(std::make_shared<CaptureSink>());
        std::printf("captured before\n");
        call_noexcept([] { throw std::runtime_error("through noexcept"); });
      },
      "rescued: captured before\nthread 'main' panicked:\nthrough noexcept\n");
}

// panic() reports first, with its location. The terminate handler then reports a second time with
// the "cannot unwind" message.
TEST_F(PanicTest, APanicThatCannotUnwindIsReportedTwice) {
  EXPECT_DEATH(
      {
        install_terminate_handler();
        call_noexcept([] { panic("inside noexcept"); });
      },
      "panicked at [^\n]*panic_test.cpp:[0-9]+:[0-9]+:\ninside noexcept\n"
      "thread 'main' panicked at [^\n]*:\npanic in a function that cannot unwind\n");
}

// An exception escaping a std::thread goes through terminate as well, and a thread without a name
// is reported as '<unnamed>'.
TEST_F(PanicTest, AnExceptionEscapingAThreadIsReportedWithoutUnwinding) {
  EXPECT_DEATH(
      {
        install_terminate_handler();
        std::thread([] { throw 3; }).join();
      },
      "thread '<unnamed>' panicked:\npanic payload of type int\n");
}

// In abort mode, panic() runs the hook with can_unwind false and ends the process. The anchored
// pattern proves the catch block never writes "caught".
TEST_F(PanicTest, PanicAbortsWhenBodiesAbortOnPanic) {
  EXPECT_DEATH(
      {
        set_hook([](const PanicInfo& info) {
          (void)stderr_write_all(info.can_unwind ? "can unwind\n" : "cannot unwind\n");
        });
        set_panic_aborts(true);
        try {
          panic("aborting");
        } catch (...) {
          (void)stderr_write_all("caught\n");
        }
      },
      "^cannot unwind\n$");
}

TEST_F(PanicTest, RunMainReturnsZeroWhenTheBodyReturns) {
  bool ran = false;
  // A body that returns normally gives exit code 0.
  EXPECT_EQ(run_main([&ran] { ran = true; }), 0);
  EXPECT_TRUE(ran);
}

// An escaped exception is reported and the exit code is 101. For panic(), the anchored pattern
// proves the report appears only once.
TEST_F(PanicTest, RunMainExitsWith101AfterReportingAnEscapedPanic) {
  EXPECT_EXIT(run_main([] { throw std::runtime_error("escaped"); }),
              ::testing::ExitedWithCode(101), "thread 'main' panicked:\nescaped\n");
  EXPECT_EXIT(run_main([] { panic("reported once"); }), ::testing::ExitedWithCode(101),
              "^thread 'main' panicked at [^\n]*\nreported once\n$");
}

// The fully buffered stream's text still appears, so stdio is flushed, while the anchored pattern
// shows the atexit handler never ran.
TEST_F(PanicTest, ExitProcessFlushesStdioButSkipsExitHandlers) {
  EXPECT_EXIT(
      {
        std::atexit([] { (void)stderr_write_all("exit handler ran\n"); });
        FILE* buffered = ::fdopen(::dup(STDERR_FILENO), "w");
        std::setvbuf(buffered, nullptr, _IOFBF, 4096);
        std::fputs("flushed\n", buffered);
        exit_process(7);
      },
      ::testing::ExitedWithCode(7), "^flushed\n$");
}

}  // namespace
}  // namespace harness::platform
