/*
 * Shows the raster in a Win32 window and turns the window's messages into driver events. Present
 * scales what changed into a memory bitmap of the client's size and copies that part to the
 * screen; a paint message copies the same bitmap again while the size still matches. TakeEvents
 * lends its event receiver to the message handlers for the length of one call, and the handlers
 * note in `activity_` whether a key or a close came. Closing is final: a window once closed is not
 * opened again.
 */
#include "host/windows/win32_window.h"

#include <cstdio>

#include "display/palette.h"
#include "host/keys/set1_keys.h"
#include "host/view/layout.h"
#include "host/windows/wide_text.h"

namespace morvane::host {
namespace {

constexpr wchar_t kClassName[] = L"Morvane";
constexpr int kRasterWidth = 640;
constexpr int kIconResource = 1;  // the program's resource file's icon
constexpr std::uint16_t kPauseUsage = 0x48;
constexpr std::uint16_t kNumLockUsage = 0x53;
constexpr std::uint16_t kPrintScreenUsage = 0x46;

std::uint8_t Modifiers() {
  // GetKeyState gives the state as of the last message taken from the queue, so the modifiers
  // match the key being handled, not a later moment. The high bit means held.
  auto held = [](int key) { return (GetKeyState(key) & 0x8000) != 0; };
  std::uint8_t modifiers = 0;
  if (held(VK_CONTROL)) modifiers |= modifier::kCtrl;
  if (held(VK_SHIFT)) modifiers |= modifier::kShift;
  if (held(VK_MENU)) modifiers |= modifier::kAlt;
  if (held(VK_LWIN) || held(VK_RWIN)) modifiers |= modifier::kGui;
  return modifiers;
}

}  // namespace

std::uint16_t UsageOfKeyMessage(WPARAM virtualKey, LPARAM flags) {
  // Pause and Num Lock are told by virtual key before the scan code is looked at, because both
  // report 0x45. VK_CANCEL is what Pause sends with Ctrl held.
  if (virtualKey == VK_PAUSE || virtualKey == VK_CANCEL) return kPauseUsage;
  if (virtualKey == VK_NUMLOCK) return kNumLockUsage;
  // Bits 16 to 23 hold the scan code and bit 24 the extended mark: flags of 0x011D0001 give code
  // 0x1D, extended, the right Ctrl.
  auto code = static_cast<std::uint8_t>((flags >> 16) & 0xFF);
  bool extended = ((flags >> 24) & 1) != 0;
  if (code == 0) {  // a key another program made up: its code from the key
    const UINT made = MapVirtualKeyW(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC_EX);
    code = static_cast<std::uint8_t>(made & 0xFF);
    // The mapping puts the prefix in the high byte: 0xE04B becomes code 0x4B, extended.
    extended = (made & 0xFF00) == 0xE000;
  }
  // Set 1 make codes lie below 0x80, the top bit marking a release. The 0 returned makes
  // OnKeyMessage drop the key.
  if (code >= 0x80) return 0;
  return UsageForSet1Key(Set1Key{code, extended});
}

Win32Window::Win32Window() {
  // An auto-reset event: the wait it ends also clears it, so one signal ends one wait.
  wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

Win32Window::~Win32Window() {
  Close();
  if (wake_ != nullptr) CloseHandle(wake_);
}

bool Win32Window::Open() {
  // After WM_CLOSE the window still exists until Close, but already counts as closed.
  if (window_ != nullptr) return !closed_;
  if (closed_) return false;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = &Win32Window::Procedure;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kClassName;
  RegisterClassExW(&windowClass);  // fails harmlessly when registered already

  // The largest whole multiple of 640 x 480 that fits the desktop's work area.
  RECT work{0, 0, 1024, 768};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int scale = InitialWindowScale(work.right - work.left, work.bottom - work.top);
  RECT frame{0, 0, kRasterWidth * scale, kFourByThreeHeight * scale};
  const DWORD style = WS_OVERLAPPEDWINDOW;
  // The scale is for the client area, so the outer size is worked out from it: at scale 2 the
  // client gets 1280 x 960 and the frame and title come on top.
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  // `this` reaches Procedure with WM_NCCREATE. `window_` is still null while the window is being
  // created, so the messages sent meanwhile get the default handling.
  window_ = CreateWindowExW(0, kClassName, L"Morvane", style, CW_USEDEFAULT, CW_USEDEFAULT,
                            frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                            instance, this);
  if (window_ == nullptr) {
    std::fprintf(stderr, "morvane: cannot open a window (error %lu)\n",
                 static_cast<unsigned long>(GetLastError()));
    return false;
  }
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  return true;
}

void Win32Window::Present(const display::Raster& raster, Aspect aspect, bool whole) {
  if (!shown()) return;
  RECT client{};
  GetClientRect(window_, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return;  // minimised
  // A new size or aspect changes where every pixel lands, so the layout, the scaler and the bitmap
  // are made again and the whole raster is drawn.
  const bool fresh = whole || width != width_ || height != height_ || aspect != aspect_;
  if (fresh) {
    width_ = width;
    height_ = height;
    aspect_ = aspect;
    layout_ = ComputeLayout(width, height, aspect);
    scaler_.Configure(layout_);
    for (std::size_t i = 0; i < colours_.size(); ++i) {
      // The bitmap's pixels have no alpha; the top byte is unused and kept at zero.
      colours_[i] = display::PaletteArgb(static_cast<display::ColourIndex>(i)) & 0x00FFFFFF;
    }
    // A failure has set the kept size to 0 x 0, so the next Present sees a new size and tries
    // again.
    if (!MakePicture(width, height)) return;
  }
  const display::PixelRect changed = fresh ? shown_.TakeAll(raster) : shown_.TakeChanges(raster);
  const OutputRect area = scaler_.Affected(changed);
  if (area.w > 0 && area.h > 0) {
    // The scaler draws relative to the picture, so its pointer starts past the bars: with a client
    // 1300 wide and the picture at (10, 20), that is 20 * 1300 + 10 = 26010 pixels in.
    std::uint32_t* picture =
        pixels_ + static_cast<std::ptrdiff_t>(layout_.picture.y) * width_ + layout_.picture.x;
    scaler_.Draw(shown_, colours_, area, picture, width_);
  }
  if (fresh) {
    // The bars lie outside the scaled area, so a fresh picture is sent whole to cover them too.
    Send(OutputRect{0, 0, width_, height_});
  } else if (area.w > 0 && area.h > 0) {
    Send(OutputRect{layout_.picture.x + area.x, layout_.picture.y + area.y, area.w, area.h});
  }
}

// A black picture of the client's size, 32 bits a pixel, top row first.
bool Win32Window::MakePicture(int width, int height) {
  FreePicture();
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height puts the top row first in memory. At 32 bits a pixel rows need no padding,
  // so one row is exactly `width` pixels after the last.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  memory_ = CreateCompatibleDC(nullptr);
  if (bitmap_ == nullptr || memory_ == nullptr) {
    FreePicture();
    width_ = height_ = 0;
    return false;
  }
  savedBitmap_ = SelectObject(memory_, bitmap_);
  pixels_ = static_cast<std::uint32_t*>(bits);  // zeroed: black
  return true;
}

void Win32Window::FreePicture() {
  if (memory_ != nullptr) {
    // A bitmap cannot be deleted while it is selected into a DC, so the one the DC came with is
    // put back first.
    if (savedBitmap_ != nullptr) SelectObject(memory_, savedBitmap_);
    DeleteDC(memory_);
  }
  if (bitmap_ != nullptr) DeleteObject(bitmap_);
  memory_ = nullptr;
  bitmap_ = nullptr;
  savedBitmap_ = nullptr;
  pixels_ = nullptr;
}

// Sends `area` of the client's picture to the screen.
void Win32Window::Send(const OutputRect& area) {
  if (pixels_ == nullptr) return;
  GdiFlush();  // the drawing in the DIB's memory done before the copy
  const HDC dc = GetDC(window_);
  BitBlt(dc, area.x, area.y, area.w, area.h, memory_, area.x, area.y, SRCCOPY);
  ReleaseDC(window_, dc);
}

void Win32Window::ShowStatus(const std::string& status) {
  if (window_ != nullptr) SetWindowTextW(window_, WideFromUtf8(status).c_str());
}

// Handles the messages already queued, and waits only if none of them was a key or a close: a
// negative timeout waits without limit, 0 not at all. It waits once, so a message that is no
// activity, such as a paint, can end the call early with false.
bool Win32Window::TakeEvents(DriverEvents& events, int timeoutMs, int) {
  events_ = &events;
  activity_ = false;
  if (shown()) Drain();
  if (!activity_ && timeoutMs != 0) {
    const DWORD timeout = timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs);
    // Without a window to show only the wake event can end the wait. With one, the first result is
    // the wake event and the next one means that messages came.
    const DWORD ended = shown() ? MsgWaitForMultipleObjects(1, &wake_, FALSE, timeout, QS_ALLINPUT)
                                : WaitForSingleObject(wake_, timeout);
    if (ended == WAIT_OBJECT_0) {
      activity_ = true;
    } else if (ended == WAIT_OBJECT_0 + 1) {
      Drain();
    }
  }
  // The receiver is the caller's and is not kept; handlers running outside this call find null and
  // report nothing.
  events_ = nullptr;
  return activity_;
}

bool Win32Window::Drain() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return activity_;
}

void Win32Window::Close() {
  if (window_ != nullptr) {
    const HWND window = window_;
    // Cleared before the window is destroyed, so that Procedure sends the messages of its
    // destruction to the default handling and not to Handle.
    window_ = nullptr;
    DestroyWindow(window);
    MSG message{};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  FreePicture();
  closed_ = true;
}

// Full screen: the window without its frame over the whole monitor it is on; off, the frame and
// the place it had.
void Win32Window::SetFullScreen(bool on) {
  if (window_ == nullptr || on == fullScreen_) return;
  fullScreen_ = on;
  if (on) {
    // The style and placement must be read before the frame is taken off, as they are what leaving
    // full screen puts back.
    savedStyle_ = GetWindowLongPtrW(window_, GWL_STYLE);
    savedPlacement_.length = sizeof savedPlacement_;
    GetWindowPlacement(window_, &savedPlacement_);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor);
    SetWindowLongPtrW(window_, GWL_STYLE,
                      (savedStyle_ & ~LONG_PTR{WS_OVERLAPPEDWINDOW}) | WS_POPUP);
    const RECT& r = monitor.rcMonitor;
    SetWindowPos(window_, HWND_TOP, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_FRAMECHANGED | SWP_NOOWNERZORDER);
  } else {
    SetWindowLongPtrW(window_, GWL_STYLE, savedStyle_);
    SetWindowPlacement(window_, &savedPlacement_);
    // A changed style shows in the frame only after SWP_FRAMECHANGED; the other flags make the
    // zero position and size ignored.
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOOWNERZORDER);
  }
}

LRESULT CALLBACK Win32Window::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages from before `window_` is set and after Close has cleared it go past the object.
  if (self == nullptr || self->window_ != window) return DefWindowProcW(window, message, w, l);
  return self->Handle(message, w, l);
}

LRESULT Win32Window::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // Alt+F4 closes the window, as everywhere on Windows.
      if (message == WM_SYSKEYDOWN && w == VK_F4) break;
      OnKeyMessage(message, w, l);
      return 0;
    case WM_SYSCHAR:  // no beep, no menu, for Alt with a key
      return 0;
    case WM_SYSCOMMAND:
      // The system uses the low four bits of the command itself, so they are masked off before
      // comparing.
      if ((w & 0xFFF0) == SC_KEYMENU) return 0;  // F10 and Alt alone are the program's keys
      break;
    case WM_CLOSE:
      // A break: the view host ends the run and closes the window.
      closed_ = true;
      activity_ = true;
      if (events_ != nullptr) events_->OnClosed();
      // Not passed on, as the default handling would destroy the window here, while `window_`
      // still names it.
      return 0;
    case WM_SIZE:
      if (events_ != nullptr) events_->OnExposed();
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the picture covers the client area, its bars included
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      // This pair marks the client area as painted; without it Windows would go on sending
      // WM_PAINT. The picture itself goes through Send.
      BeginPaint(window_, &paint);
      EndPaint(window_, &paint);
      RECT client{};
      GetClientRect(window_, &client);
      if (client.right == width_ && client.bottom == height_) {
        Send(OutputRect{0, 0, width_, height_});
      } else if (events_ != nullptr) {
        // The bitmap no longer fits the client area, so a new picture is asked for instead of
        // sending the old one.
        events_->OnExposed();
      }
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, w, l);
}

void Win32Window::OnKeyMessage(UINT message, WPARAM w, LPARAM l) {
  if (events_ == nullptr) return;
  const bool pressed = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  const std::uint16_t usage = UsageOfKeyMessage(w, l);
  if (usage == 0) return;
  // Bit 30 tells that the key was down before the message. On a press that means a repeat; on a
  // release it is always set, hence the test of `pressed`.
  KeyEvent key{usage, pressed, pressed && ((l >> 30) & 1) != 0, Modifiers()};
  // Print Screen comes only as its release: pressed and released at once.
  if (usage == kPrintScreenUsage && !pressed) {
    KeyEvent press = key;
    press.pressed = true;
    events_->OnKey(press);
  }
  events_->OnKey(key);
  activity_ = true;
}

}  // namespace morvane::host
