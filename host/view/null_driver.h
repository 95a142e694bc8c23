// The off-screen driver: the view host with nothing to show and keys from a script, for tests and
// headless runs. It counts what it was asked to present and keeps the last status; it has no full
// screen.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "host/view/view_driver.h"

namespace morvane::host {

class NullDriver final : public ViewDriver {
 public:
  // Events handed over at the next event taking, one each time: a key, the surface hidden or
  // shown, the surface's own break.
  void Queue(const KeyEvent& key) { events_.push_back({Kind::kKey, key, false}); }
  void QueueHidden(bool hidden) { events_.push_back({Kind::kHidden, {}, hidden}); }
  void QueueBreak() { events_.push_back({Kind::kBreak, {}, false}); }
  std::size_t queued() const { return events_.size(); }
  // The states the view host told, in order.
  const std::vector<ViewState>& states() const { return states_; }
  int presents() const { return presents_; }
  const std::string& status() const { return status_; }

  bool Open() override { return shown_ = !closed_; }
  bool shown() const override { return shown_; }
  void Present(const display::Raster&, Aspect, bool) override { ++presents_; }
  void ShowStatus(const std::string& status) override { status_ = status; }
  bool TakeEvents(DriverEvents& events, int timeoutMs, int inputFd) override;
  int WakeFd() const override { return -1; }
  void Close() override { shown_ = false, closed_ = true; }
  void ShowState(ViewState state) override { states_.push_back(state); }

 private:
  enum class Kind : std::uint8_t { kKey, kHidden, kBreak };
  struct Event {
    Kind kind;
    KeyEvent key;
    bool hidden;
  };
  std::deque<Event> events_;
  std::vector<ViewState> states_;
  bool shown_ = false;
  bool closed_ = false;
  int presents_ = 0;
  std::string status_;
};

}  // namespace morvane::host
