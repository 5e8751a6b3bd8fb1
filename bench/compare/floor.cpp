// The floors a harness run is compared with: a bare program that runs N empty
// "tests" either on one new thread each (at most K alive at once) or on K
// persistent threads that take the next test from a shared counter.
// Usage: floor thread|pool N K
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>
#include <thread>
#include <vector>

namespace {

void empty_test(long i) {
  volatile long sink = i;
  (void)sink;
}

void thread_per_test(long n, long k) {
  std::deque<std::thread> alive;
  for (long i = 0; i < n; ++i) {
    if (static_cast<long>(alive.size()) == k) {
      alive.front().join();
      alive.pop_front();
    }
    alive.emplace_back(empty_test, i);
  }
  for (auto& t : alive) t.join();
}

void persistent_threads(long n, long k) {
  std::atomic<long> next{0};
  std::vector<std::thread> workers;
  for (long w = 0; w < k; ++w)
    workers.emplace_back([&] {
      for (long i = next.fetch_add(1); i < n; i = next.fetch_add(1)) empty_test(i);
    });
  for (auto& t : workers) t.join();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: floor thread|pool N K\n";
    return 2;
  }
  const long n = std::atol(argv[2]);
  const long k = std::max(1L, std::atol(argv[3]));
  if (std::strcmp(argv[1], "thread") == 0) {
    thread_per_test(n, k);
  } else {
    persistent_threads(n, k);
  }
  return 0;
}
