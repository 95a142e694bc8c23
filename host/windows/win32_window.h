// The desktop window on Windows, a driver of the view host: a user32 window, the picture scaled in
// software by the sharp 4:3 scaler into a DIB and sent with gdi32, WM_KEYDOWN's scan code and
// extended bit as the PC's set-1 codes, Alt+Enter full screen over the monitor, and the one wait as
// MsgWaitForMultipleObjects on the window's messages and the wake-up event. The window system runs
// in the default floating-point environment, the program's own put back afterwards.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>

#include "display/shown_picture.h"
#include "host/posix/floating_point.h"
#include "host/view/sharp_scaler.h"
#include "host/view/view_driver.h"

namespace morvane::host {

class Win32Window final : public ViewDriver {
 public:
  Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;
  ~Win32Window() override;

  // The event that ends a wait at once (a console's Ctrl+C, a request to end).
  HANDLE wake_event() const { return wake_; }

  bool Open() override;
  bool shown() const override { return window_ != nullptr && !closed_; }
  void Present(const display::Raster& raster, Aspect aspect, bool whole) override;
  void ShowStatus(const std::string& status) override;
  bool TakeEvents(DriverEvents& events, int timeoutMs, int inputFd) override;
  int WakeFd() const override { return -1; }
  void Close() override;
  bool Has(HostAction) const override { return true; }
  void SetFullScreen(bool on) override;
  std::string Describe() const override { return "gdi"; }
  void EnterHostArithmetic() override {
    saved_ = SaveFloatingPointControl(), LoadDefaultFloatingPoint();
  }
  void LeaveHostArithmetic() override { LoadFloatingPointControl(saved_); }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void OnKeyMessage(UINT message, WPARAM w, LPARAM l);
  // Takes the messages waiting; true when one of them was a key or the window's end.
  bool Drain();
  void Send(const OutputRect& area);
  bool MakePicture(int width, int height);
  void FreePicture();

  HWND window_ = nullptr;
  HANDLE wake_ = nullptr;
  bool closed_ = false;
  bool activity_ = false;
  DriverEvents* events_ = nullptr;  // while taking events
  // The client area's picture, top row first, in a DIB section, and what it was laid out for.
  HDC memory_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ savedBitmap_ = nullptr;
  std::uint32_t* pixels_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  Aspect aspect_ = Aspect::kFourByThree;
  Layout layout_{};
  SharpScaler scaler_;
  std::array<std::uint32_t, 16> colours_{};
  display::ShownPicture shown_;
  // Full screen: the window's style and place before.
  bool fullScreen_ = false;
  LONG_PTR savedStyle_ = 0;
  WINDOWPLACEMENT savedPlacement_{};
  FloatingPointControl saved_{};
};

// The USB usage of the key of a WM_KEYDOWN or WM_KEYUP: from its scan code and extended bit as
// the set-1 codes they are, but Pause and Num Lock, whose codes Windows swaps, and Ctrl+Pause,
// which it gives as Ctrl+Break (E0 46). 0 for a key the PC keyboard has not.
std::uint16_t UsageOfKeyMessage(WPARAM virtualKey, LPARAM flags);

}  // namespace morvane::host
