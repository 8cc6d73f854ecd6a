#pragma once
// A thread that keeps swapping a symbolic link between two targets, for tests of operations
// that must not be fooled by a link that changes between their check and their use.
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace quillory::testing {

class LinkSwapper {
 public:
  // Points `link` at `first` and `second` in turn until destroyed. Each swap makes the new link
  // under a side name and renames it over `link`, so `link` never goes missing. It ends pointing
  // at `first`.
  LinkSwapper(std::string link, std::string first, std::string second)
      : link_(std::move(link)), first_(std::move(first)), second_(std::move(second)) {
    thread_ = std::thread([this] {
      const std::string side = link_ + ".next";
      for (long i = 1; !stop_.load(std::memory_order_relaxed); ++i) {
        ::unlink(side.c_str());
        const std::string& target = i % 2 == 1 ? second_ : first_;
        if (::symlink(target.c_str(), side.c_str()) != 0 || ::rename(side.c_str(), link_.c_str()) != 0) {
          failed_ = true;
          return;
        }
        swaps_.fetch_add(1, std::memory_order_relaxed);
      }
      ::unlink(side.c_str());
      if (::symlink(first_.c_str(), side.c_str()) != 0 || ::rename(side.c_str(), link_.c_str()) != 0) failed_ = true;
    });
  }
  ~LinkSwapper() {
    stop_ = true;
    thread_.join();
  }
  LinkSwapper(const LinkSwapper&) = delete;
  LinkSwapper& operator=(const LinkSwapper&) = delete;

  long swaps() const { return swaps_.load(); }
  bool failed() const { return failed_.load(); }

 private:
  std::string link_;
  std::string first_;
  std::string second_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> failed_{false};
  std::atomic<long> swaps_{0};
  std::thread thread_;
};

}  // namespace quillory::testing
