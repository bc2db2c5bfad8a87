/*
 * Replaces the global operator new and delete with malloc-based versions that keep a running total
 * of live heap bytes and its peak; ResetPeak makes the current total both the base and the peak,
 * and PeakMiB gives how far the peak has risen above that base.
 */
#include "common/heap_peak.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};
long long g_base = 0;

void* Counted(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (p == nullptr) throw std::bad_alloc();
  const long long now = g_live += static_cast<long long>(malloc_usable_size(p));
  long long peak = g_peak.load();
  // The peak is raised only while this total is higher; a failed exchange reloads peak, so
  // concurrent allocations leave the largest total in place.
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void Uncounted(void* p) {
  if (p == nullptr) return;
  g_live -= static_cast<long long>(malloc_usable_size(p));
  std::free(p);
}

}  // namespace

void* operator new(std::size_t n) {
  return Counted(n);
}
void* operator new[](std::size_t n) {
  return Counted(n);
}
void operator delete(void* p) noexcept {
  Uncounted(p);
}
void operator delete[](void* p) noexcept {
  Uncounted(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Uncounted(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Uncounted(p);
}

namespace orvane::bench {

void ResetPeak() {
  g_base = g_live.load();
  g_peak = g_base;
}

double PeakMiB() {
  return static_cast<double>(g_peak.load() - g_base) / 1048576.0;
}

}  // namespace orvane::bench
