#include "host/sdl/event_waker.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace morvane::host {
namespace {

// Above the standard streams: with one of them closed, a pipe would otherwise take its place.
bool OpenPipe(int (&fds)[2]) {
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  for (int& fd : fds) {
    if (fd > STDERR_FILENO) continue;
    const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    fd = moved;
  }
  return fds[0] >= 0 && fds[1] >= 0;
}

void Poke(int fd) {
  const char byte = 0;
  const ssize_t ignored = write(fd, &byte, 1);  // a full pipe is poked already
  static_cast<void>(ignored);
}

}  // namespace

EventWaker::EventWaker() {
  if (!OpenPipe(wake_) || !OpenPipe(control_)) {
    // No wake-ups: a signal then acts at the next plot budget or event instead of at once.
    for (int* fds : {wake_, control_}) {
      for (int i = 0; i < 2; ++i) {
        if (fds[i] >= 0) close(fds[i]);
        fds[i] = -1;
      }
    }
  }
}

EventWaker::~EventWaker() {
  Stop();
  for (const int fd : {wake_[0], wake_[1], control_[0], control_[1]}) {
    if (fd >= 0) close(fd);
  }
}

void EventWaker::Start(Uint32 eventType) {
  if (running() || wake_[0] < 0) return;
  stopping_.store(false, std::memory_order_relaxed);
  // Signals go to the program's thread, never to this one: it blocks them all from birth.
  sigset_t all;
  sigset_t saved;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &saved);
  thread_ = std::thread([this, eventType] { Serve(eventType); });
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

void EventWaker::Stop() {
  if (!running()) return;
  stopping_.store(true, std::memory_order_relaxed);
  Poke(control_[1]);
  thread_.join();
  Drain(control_[0]);
}

void EventWaker::WatchInput(int fd) {
  if (inputFd_.exchange(fd, std::memory_order_relaxed) != fd && running()) Poke(control_[1]);
}

void EventWaker::Drain(int fd) {
  char bytes[64];
  while (read(fd, bytes, sizeof bytes) > 0) {
  }
}

void EventWaker::Serve(Uint32 eventType) {
  for (;;) {
    const int input = inputFd_.load(std::memory_order_relaxed);
    pollfd files[3] = {{wake_[0], POLLIN, 0}, {control_[0], POLLIN, 0}, {input, POLLIN, 0}};
    if (poll(files, input >= 0 ? 3 : 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (files[1].revents != 0) Drain(control_[0]);
    if (stopping_.load(std::memory_order_relaxed)) return;
    bool post = false;
    if (files[0].revents != 0) {
      Drain(wake_[0]);
      post = true;
    }
    if (input >= 0 && files[2].revents != 0) {
      // Once: the window reads the input, then asks again.
      int expected = input;
      inputFd_.compare_exchange_strong(expected, -1, std::memory_order_relaxed);
      post = true;
    }
    if (post) {
      SDL_Event event{};
      event.type = eventType;
      SDL_PushEvent(&event);
    }
  }
}

void EventWaker::WaitHere(int inputFd) {
  if (wake_[0] < 0) {
    // No pipe: look again a little later.
    pollfd input{inputFd, POLLIN, 0};
    poll(&input, inputFd >= 0 ? 1 : 0, 10);
    return;
  }
  pollfd files[2] = {{wake_[0], POLLIN, 0}, {inputFd, POLLIN, 0}};
  while (poll(files, inputFd >= 0 ? 2 : 1, -1) < 0 && errno == EINTR) {
  }
  if (files[0].revents != 0) Drain(wake_[0]);
}

}  // namespace morvane::host
