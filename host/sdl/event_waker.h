// Ends the window's event wait from outside it: a thread that only waits, for a byte on its pipe
// (written by a signal handler) or for input on a file (the terminal at the key prompt), and then
// posts an event to SDL's queue. While no thread runs, the window waits on the same files itself.
#pragma once

#include <SDL.h>

#include <atomic>
#include <thread>

namespace morvane::host {

class EventWaker {
 public:
  EventWaker();
  ~EventWaker();
  EventWaker(const EventWaker&) = delete;
  EventWaker& operator=(const EventWaker&) = delete;

  // Where a wake-up byte goes: written from any thread or signal handler, never blocking.
  int wakeFd() const { return wake_[1]; }

  // Once SDL's events are running: wake-ups and input become events of `eventType` from now on,
  // until Stop.
  void Start(Uint32 eventType);
  void Stop();
  bool running() const { return thread_.joinable(); }

  // Input on `fd` (-1: none) posts one event, and then no more until asked again.
  void WatchInput(int fd);

  // Without the thread: waits for a wake-up or for input on `inputFd` (-1: none), for ever.
  void WaitHere(int inputFd);

 private:
  void Serve(Uint32 eventType);
  void Drain(int fd);

  int wake_[2] = {-1, -1};     // signal handlers' wake-ups
  int control_[2] = {-1, -1};  // the window's: the input to watch has changed, or stop
  std::atomic<int> inputFd_{-1};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace morvane::host
