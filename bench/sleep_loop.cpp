// The floor of anything that wakes 25 times a second: a plain loop that sleeps to the next
// 40 ms step and does nothing else. bench/live_cost.sh measures it beside the receiver.
#include <time.h>

int main() {
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (;;) {
    next.tv_nsec += 40'000'000;
    if (next.tv_nsec >= 1'000'000'000) {
      next.tv_nsec -= 1'000'000'000;
      ++next.tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
  }
}
