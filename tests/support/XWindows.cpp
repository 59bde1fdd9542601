#include "support/XWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>
#include <thread>

namespace {

struct TDisplayClose {
  void operator()(Display* D) const { XCloseDisplay(D); }
};
using TDisplayPtr = std::unique_ptr<Display, TDisplayClose>;

template <class T>
struct TXFree {
  void operator()(T* P) const { XFree(P); }
};

std::optional<long> WindowPid(Display* D, Window W) {
  Atom PidAtom = XInternAtom(D, "_NET_WM_PID", True);
  if (PidAtom == None) return std::nullopt;
  Atom Type;
  int Format;
  unsigned long Count, After;
  unsigned char* Data = nullptr;
  if (XGetWindowProperty(D, W, PidAtom, 0, 1, False, XA_CARDINAL, &Type, &Format, &Count, &After,
                         &Data) != Success ||
      !Data)
    return std::nullopt;
  std::unique_ptr<unsigned char, TXFree<unsigned char>> Owned(Data);
  if (Count != 1 || Format != 32) return std::nullopt;
  return *reinterpret_cast<long*>(Data);
}

std::string WindowTitle(Display* D, Window W) {
  Atom NameAtom = XInternAtom(D, "_NET_WM_NAME", True);
  Atom Utf8 = XInternAtom(D, "UTF8_STRING", True);
  if (NameAtom != None && Utf8 != None) {
    Atom Type;
    int Format;
    unsigned long Count, After;
    unsigned char* Data = nullptr;
    if (XGetWindowProperty(D, W, NameAtom, 0, 1024, False, Utf8, &Type, &Format, &Count, &After,
                           &Data) == Success &&
        Data) {
      std::unique_ptr<unsigned char, TXFree<unsigned char>> Owned(Data);
      return std::string(reinterpret_cast<char*>(Data), Count);
    }
  }
  char* Name = nullptr;
  if (XFetchName(D, W, &Name) && Name) {
    std::string Title = Name;
    XFree(Name);
    return Title;
  }
  return "";
}

// Windows of other test programs come and go while the tree is walked: a query of one that is
// already gone raises BadWindow, and Xlib's default handler would end this process for it.
int IgnoreXError(Display*, XErrorEvent*) {
  return 0;
}

class TQuietXErrors {
 public:
  TQuietXErrors() : FOld(XSetErrorHandler(IgnoreXError)) {}
  ~TQuietXErrors() { XSetErrorHandler(FOld); }
  TQuietXErrors(const TQuietXErrors&) = delete;
  TQuietXErrors& operator=(const TQuietXErrors&) = delete;

 private:
  XErrorHandler FOld;
};

std::optional<unsigned long> FindWindow(pid_t Pid, const std::string& Title) {
  const TQuietXErrors Quiet;
  TDisplayPtr D(XOpenDisplay(nullptr));
  if (!D) return std::nullopt;
  Window Root, Parent, *Children = nullptr;
  unsigned int Count = 0;
  if (!XQueryTree(D.get(), DefaultRootWindow(D.get()), &Root, &Parent, &Children, &Count))
    return std::nullopt;
  std::unique_ptr<Window, TXFree<Window>> Owned(Children);
  for (unsigned int I = 0; I < Count; ++I) {
    XWindowAttributes Attributes;
    if (!XGetWindowAttributes(D.get(), Children[I], &Attributes) ||
        Attributes.map_state != IsViewable)
      continue;
    if (WindowPid(D.get(), Children[I]) == Pid && WindowTitle(D.get(), Children[I]) == Title)
      return Children[I];
  }
  return std::nullopt;
}

}  // namespace

bool HasWindow(pid_t Pid, const std::string& Title) {
  return FindWindow(Pid, Title).has_value();
}

std::optional<unsigned long> WaitForWindow(pid_t Pid, const std::string& Title,
                                           std::chrono::seconds Timeout) {
  const auto Deadline = std::chrono::steady_clock::now() + Timeout;
  while (std::chrono::steady_clock::now() < Deadline) {
    if (auto Found = FindWindow(Pid, Title)) return Found;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

std::optional<std::pair<int, int>> WindowSize(unsigned long Target) {
  const TQuietXErrors Quiet;
  TDisplayPtr D(XOpenDisplay(nullptr));
  XWindowAttributes Attributes{};
  if (!D || !XGetWindowAttributes(D.get(), Target, &Attributes)) return std::nullopt;
  return std::make_pair(Attributes.width, Attributes.height);
}

void CloseWindow(unsigned long Target) {
  const TQuietXErrors Quiet;
  TDisplayPtr D(XOpenDisplay(nullptr));
  if (!D) return;
  XEvent Event{};
  Event.xclient.type = ClientMessage;
  Event.xclient.window = Target;
  Event.xclient.message_type = XInternAtom(D.get(), "WM_PROTOCOLS", False);
  Event.xclient.format = 32;
  Event.xclient.data.l[0] = static_cast<long>(XInternAtom(D.get(), "WM_DELETE_WINDOW", False));
  Event.xclient.data.l[1] = CurrentTime;
  XSendEvent(D.get(), Target, False, NoEventMask, &Event);
  XFlush(D.get());
}

std::string WindowClass(unsigned long Target) {
  const TQuietXErrors Quiet;
  TDisplayPtr D(XOpenDisplay(nullptr));
  if (!D) return "";
  XClassHint Hint{};
  if (!XGetClassHint(D.get(), Target, &Hint)) return "";
  const std::string Class = std::string(Hint.res_name ? Hint.res_name : "") + " " +
                            (Hint.res_class ? Hint.res_class : "");
  XFree(Hint.res_name);
  XFree(Hint.res_class);
  return Class;
}

void ClearFocus() {
  TDisplayPtr D(XOpenDisplay(nullptr));
  if (!D) return;
  XSetInputFocus(D.get(), None, RevertToNone, CurrentTime);
  XSync(D.get(), False);
}

namespace {

// The top-level window (a child of the root) that holds the keyboard focus, if any.
std::optional<Window> FocusedTopLevel(Display* D) {
  Window Focus = None;
  int Revert = 0;
  XGetInputFocus(D, &Focus, &Revert);
  const Window RootWindow = DefaultRootWindow(D);
  while (Focus != None && Focus != PointerRoot && Focus != RootWindow) {
    Window Root, Parent, *Children = nullptr;
    unsigned int Count = 0;
    if (!XQueryTree(D, Focus, &Root, &Parent, &Children, &Count)) return std::nullopt;
    if (Children) XFree(Children);
    if (Parent == RootWindow) return Focus;
    Focus = Parent;
  }
  return std::nullopt;
}

}  // namespace

bool WaitForFocus(unsigned long Target, std::chrono::seconds Timeout) {
  const TQuietXErrors Quiet;
  TDisplayPtr D(XOpenDisplay(nullptr));
  if (!D) return false;
  const auto Deadline = std::chrono::steady_clock::now() + Timeout;
  while (FocusedTopLevel(D.get()) != Target) {
    if (std::chrono::steady_clock::now() >= Deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

struct TFocusWatch::TState {
  TDisplayPtr D;
  Window Target = None;
  bool Received = false;
};

TFocusWatch::TFocusWatch(unsigned long Target) : FState(std::make_unique<TState>()) {
  const TQuietXErrors Quiet;
  FState->D.reset(XOpenDisplay(nullptr));
  FState->Target = Target;
  if (!FState->D) return;
  XSelectInput(FState->D.get(), Target, FocusChangeMask);
  XSync(FState->D.get(), False);
}

TFocusWatch::~TFocusWatch() = default;

bool TFocusWatch::WaitForFocusIn(std::chrono::seconds Timeout) {
  Display* D = FState->D.get();
  if (!D) return false;
  const auto Deadline = std::chrono::steady_clock::now() + Timeout;
  while (!FState->Received) {
    while (!FState->Received && XPending(D) > 0) {
      XEvent Event{};
      XNextEvent(D, &Event);
      // Not the focus itself: the pointer's window under a PointerRoot focus, or a grab.
      FState->Received = Event.type == FocusIn && Event.xfocus.window == FState->Target &&
                         Event.xfocus.detail != NotifyPointer && Event.xfocus.mode != NotifyGrab &&
                         Event.xfocus.mode != NotifyUngrab;
    }
    if (FState->Received || std::chrono::steady_clock::now() >= Deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return FState->Received;
}
