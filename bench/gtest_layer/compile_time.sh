#!/bin/sh
# Compile time of the fixture suite's file against GoogleTest and against
# harness::gtest (g++ -O2 -c, C++17, best of 3), from the source root.
set -eu
file=tests/gtest_layer/fixtures/features.cpp
best() {
  b=999
  for _ in 1 2 3; do
    s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N)
    b=$(echo "$s $e $b" | awk '{t=$2-$1; print (t<$3)?t:$3}')
  done
  echo "$b"
}
echo "GoogleTest:     $(best g++ -std=c++17 -O2 -c $file -o /tmp/gtest_native.o)s"
echo "harness::gtest: $(best g++ -std=c++17 -O2 -I. -Iharness/gtest_layer/include -c $file -o /tmp/gtest_layer.o)s"
