// Ends the test process when a call that must return at once hangs (an open
// that blocks, a read without end): a hang then fails the test with a
// message instead of holding the suite until its time-out.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class TWatchdog {
public:
    explicit TWatchdog(std::string what, std::chrono::milliseconds limit = std::chrono::seconds(1))
        : FThread([this, what = std::move(what), limit] {
              std::unique_lock lock(FMutex);
              if (!FDone.wait_for(lock, limit, [this] { return FStopped; })) {
                  std::fprintf(stderr, "FAIL: %s did not return within %lld ms\n", what.c_str(),
                               static_cast<long long>(limit.count()));
                  std::fflush(stderr);
                  std::_Exit(EXIT_FAILURE);
              }
          })
    {
    }
    ~TWatchdog()
    {
        {
            const std::lock_guard lock(FMutex);
            FStopped = true;
        }
        FDone.notify_one();
        FThread.join();
    }
    TWatchdog(const TWatchdog&) = delete;
    TWatchdog& operator=(const TWatchdog&) = delete;

private:
    std::mutex FMutex;
    std::condition_variable FDone;
    bool FStopped = false;
    std::thread FThread;  // last: started once the members it uses exist
};
