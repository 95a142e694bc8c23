// The off-screen driver: the view host with nothing to show and keys from a script, for tests and
// headless runs. It counts what it was asked to present and keeps the last status; it has no full
// screen.
#pragma once

#include <deque>
#include <string>

#include "host/view/view_driver.h"

namespace morvane::host {

class NullDriver final : public ViewDriver {
 public:
  // Keys handed over at the next event taking, one event each time.
  void Queue(const KeyEvent& key) { keys_.push_back(key); }
  std::size_t queued() const { return keys_.size(); }
  int presents() const { return presents_; }
  const std::string& status() const { return status_; }

  bool Open() override { return shown_ = !closed_; }
  bool shown() const override { return shown_; }
  void Present(const display::Raster&, Aspect, bool) override { ++presents_; }
  void ShowStatus(const std::string& status) override { status_ = status; }
  bool TakeEvents(DriverEvents& events, int timeoutMs, int inputFd) override;
  int WakeFd() const override { return -1; }
  void Close() override { shown_ = false, closed_ = true; }

 private:
  std::deque<KeyEvent> keys_;
  bool shown_ = false;
  bool closed_ = false;
  int presents_ = 0;
  std::string status_;
};

}  // namespace morvane::host
