#include "engine/platform/X11WindowView.h"

// Xlib's headers define None, Bool, Status and friends as macros: they come after ours.
#include <cairo.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/scene/Director.h"
#include "engine/scene/Renderer.h"

// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <X11/extensions/XShm.h>
// clang-format on

namespace eng {

namespace {
using Clock = std::chrono::steady_clock;

// The back key of keyboards that have one (XF86XK_Back).
constexpr KeySym kBackKeySym = 0x1008FF26;
// The clipboard's text is sent whole, in one property; a share is a line or two.
constexpr std::size_t kMaxClipboardBytes = 64 * 1024;

// Xlib reports a failed request through one handler for the whole process, and its default
// ends the program. A failure we try on purpose (attaching shared memory to a server that is
// not on this machine) is counted; any other is logged and the program goes on.
std::atomic<int> gExpectedErrors{-1};  // >= 0 while a request that may fail is tried
int onXError(Display* display, XErrorEvent* error) {
  if (gExpectedErrors.load() >= 0) {
    gExpectedErrors.fetch_add(1);
    return 0;
  }
  char text[160] = "";
  XGetErrorText(display, error->error_code, text, sizeof text);
  logWarning("X error: %s (request %d.%d)", text, int(error->request_code), int(error->minor_code));
  return 0;
}

bool hostIsLittleEndian() {
  const std::uint16_t one = 1;
  unsigned char first = 0;
  std::memcpy(&first, &one, 1);
  return first == 1;
}
}  // namespace

struct X11WindowView::Connection {
  Display* display = nullptr;
  int screen = 0;
  Visual* visual = nullptr;
  int depth = 0;
  bool shm = false;          // the server can share memory with this process
  bool pendingPuts = false;  // the server may still be reading the shared pixels
  enum AtomName { Protocols, DeleteWindow, NetWmName, Utf8, NetWmIcon, NetWmPid, Clipboard, Targets, Text, AtomCount };
  Atom atoms[AtomCount] = {};

  Window window = 0;
  GC gc = nullptr;
  int width = 0, height = 0;
  XImage* image = nullptr;  // the frame's pixels, in shared memory
  XShmSegmentInfo segment{};
  bool wholeNext = true;  // the next present puts the whole frame (the window shows nothing known)
  bool shownOnce = false;
  bool mapped = false, hidden = false;
  bool mouseDown = false, backDown = false, screenshotDown = false;
  Time lastTime = CurrentTime;  // of the last input: the clipboard is taken at that time
  std::string clipboard;
  bool ownsClipboard = false;
  int wake = -1;  // written by other threads to wake the sleeping loop
  int shakeX = 0, shakeY = 0;
  Clock::time_point lastTick = Clock::now();

  Atom atom(AtomName name) const { return atoms[name]; }
};

namespace {
// Connects and checks that the display can show our frames as they are drawn: 32-bit pixels,
// red, green and blue in the bytes cairo keeps them in. "" or why not.
std::string connect(X11WindowView::Connection& x);
void answerClipboard(X11WindowView::Connection& x, const XSelectionRequestEvent& request);
}  // namespace

X11WindowView::X11WindowView() : mX(std::make_unique<Connection>()) {}

X11WindowView* X11WindowView::create(const std::string& title, int width, int height) {
  auto* v = new X11WindowView();
  v->mTitle = title;
  v->setFrameSize(float(width), float(height));
  Connection* x = v->mX.get();
  v->startVideo([x]() { return connect(*x); });
  return v;
}

bool X11WindowView::isOpen() const { return mX->window != 0; }

bool X11WindowView::sharesMemory() const { return mX->image != nullptr; }

namespace {
std::string connect(X11WindowView::Connection& x) {
  x.display = XOpenDisplay(nullptr);
  if (!x.display) return "cannot open a window: the X display cannot be reached";
  XSetErrorHandler(onXError);
  x.screen = DefaultScreen(x.display);
  x.visual = DefaultVisual(x.display, x.screen);
  x.depth = DefaultDepth(x.display, x.screen);
  int formats = 0, bits = 0;
  if (XPixmapFormatValues* list = XListPixmapFormats(x.display, &formats)) {
    for (int i = 0; i < formats; ++i)
      if (list[i].depth == x.depth) bits = list[i].bits_per_pixel;
    XFree(list);
  }
  const bool order = (ImageByteOrder(x.display) == LSBFirst) == hostIsLittleEndian();
  if (x.visual->c_class != TrueColor || (x.depth != 24 && x.depth != 32) || bits != 32 ||
      x.visual->red_mask != 0xff0000 || x.visual->green_mask != 0xff00 || x.visual->blue_mask != 0xff || !order) {
    XCloseDisplay(x.display);
    x.display = nullptr;
    return "cannot open a window: the X display's pixels are not 24-bit colour in 32 bits";
  }
  x.shm = XShmQueryExtension(x.display) == True;
  char* names[] = {
      const_cast<char*>("WM_PROTOCOLS"), const_cast<char*>("WM_DELETE_WINDOW"), const_cast<char*>("_NET_WM_NAME"),
      const_cast<char*>("UTF8_STRING"),  const_cast<char*>("_NET_WM_ICON"),     const_cast<char*>("_NET_WM_PID"),
      const_cast<char*>("CLIPBOARD"),    const_cast<char*>("TARGETS"),          const_cast<char*>("TEXT")};
  XInternAtoms(x.display, names, X11WindowView::Connection::AtomCount, False, x.atoms);
  return "";
}

// Keeps the frame's pixels in a segment of shared memory the server reads from; false when
// the server cannot attach it (it runs on another machine), and nothing is left behind.
bool shareFrame(X11WindowView::Connection& x, int width, int height) {
  XImage* image = XShmCreateImage(x.display, x.visual, unsigned(x.depth), ZPixmap, nullptr, &x.segment, unsigned(width),
                                  unsigned(height));
  if (!image) return false;
  x.segment.shmid = shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * std::size_t(height), IPC_CREAT | 0600);
  if (x.segment.shmid < 0) {
    XDestroyImage(image);
    return false;
  }
  void* memory = shmat(x.segment.shmid, nullptr, 0);
  bool attached = false;
  if (memory != reinterpret_cast<void*>(-1)) {
    x.segment.shmaddr = image->data = static_cast<char*>(memory);
    x.segment.readOnly = False;
    gExpectedErrors = 0;
    XShmAttach(x.display, &x.segment);
    XSync(x.display, False);
    attached = gExpectedErrors.exchange(-1) == 0;
  }
  // Marked for removal now: it goes when both sides have let go of it, whatever ends them.
  shmctl(x.segment.shmid, IPC_RMID, nullptr);
  if (!attached) {
    if (memory != reinterpret_cast<void*>(-1)) shmdt(memory);
    image->data = nullptr;
    XDestroyImage(image);
    x.segment = XShmSegmentInfo{};
    return false;
  }
  x.image = image;
  return true;
}

// Lets the server finish reading the frame's pixels before they are drawn over or freed.
void finishPuts(X11WindowView::Connection& x) {
  if (!x.pendingPuts) return;
  XSync(x.display, False);  // every earlier request is done when its answer comes
  x.pendingPuts = false;
}

void releaseFrame(X11WindowView::Connection& x) {
  if (!x.image) return;
  finishPuts(x);
  XShmDetach(x.display, &x.segment);
  XSync(x.display, False);
  XDestroyImage(x.image);  // the structure only: the pixels are the segment's
  shmdt(x.segment.shmaddr);
  x.image = nullptr;
  x.segment = XShmSegmentInfo{};
}
}  // namespace

bool X11WindowView::openWindow() {
  Connection& x = *mX;
  Display* d = x.display;
  const int width = std::max(1, int(mFrameSize.width)), height = std::max(1, int(mFrameSize.height));
  const Window root = RootWindow(d, x.screen);
  // Centred on the screen, as far as it fits.
  const int left = std::max(0, (DisplayWidth(d, x.screen) - width) / 2);
  const int top = std::max(0, (DisplayHeight(d, x.screen) - height) / 2);
  XSetWindowAttributes attributes{};
  attributes.background_pixmap = None;  // no clearing before each frame is put
  attributes.event_mask = ExposureMask | StructureNotifyMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask |
                          KeyPressMask | KeyReleaseMask;
  attributes.cursor = XCreateFontCursor(d, XC_left_ptr);
  x.window = XCreateWindow(d, root, left, top, unsigned(width), unsigned(height), 0, x.depth, InputOutput, x.visual,
                           CWBackPixmap | CWEventMask | CWCursor, &attributes);
  if (!x.window) {
    mOpenError = "cannot open a window: the X server made none";
    return false;
  }
  XStoreName(d, x.window, mTitle.c_str());
  XChangeProperty(d, x.window, x.atom(Connection::NetWmName), x.atom(Connection::Utf8), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(mTitle.data()), int(mTitle.size()));
  char instance[] = "velmora", className[] = "Velmora";
  XClassHint classHint{instance, className};
  XSetClassHint(d, x.window, &classHint);
  // Which process on which machine shows it (tools find a program's window by its process).
  char host[256] = "";
  if (gethostname(host, sizeof host - 1) == 0) {
    char* hostList[] = {host};
    XTextProperty machine{};
    if (XStringListToTextProperty(hostList, 1, &machine)) {
      XSetWMClientMachine(d, x.window, &machine);
      XFree(machine.value);
    }
  }
  const long pid = long(getpid());
  XChangeProperty(d, x.window, x.atom(Connection::NetWmPid), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  // Placed where asked, the window's own corner (not its frame's): a shake moves it exactly.
  XSizeHints* hints = XAllocSizeHints();
  hints->flags = PPosition | PSize | PWinGravity;
  hints->x = left;
  hints->y = top;
  hints->width = width;
  hints->height = height;
  hints->win_gravity = StaticGravity;
  XSetWMNormalHints(d, x.window, hints);
  XFree(hints);
  Atom protocols[] = {x.atom(Connection::DeleteWindow)};
  XSetWMProtocols(d, x.window, protocols, 1);
  // A held key sends presses alone, no made-up releases between them.
  XkbSetDetectableAutoRepeat(d, True, nullptr);
  x.gc = XCreateGC(d, x.window, 0, nullptr);
  x.wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (mIcon) showIcon();
  XMapWindow(d, x.window);
  XFlush(d);
  resizeFrame(width, height);
  // Work queued from another thread wakes a loop that sleeps in waitForEvents.
  const int wake = x.wake;
  Director::getInstance()->getScheduler()->setWakeUp([wake]() {
    const std::uint64_t one = 1;
    if (wake >= 0 && ::write(wake, &one, sizeof one) < 0) {
      // Full only when a great many wake-ups are unread: the loop is awake anyway.
    }
  });
  x.lastTick = Clock::now();
  log("%s", x.image ? "window on X: frames drawn in shared memory"
                    : "window on X: frames sent to the server (it shares no memory with this program)");
  return true;
}

void X11WindowView::resizeFrame(int width, int height) {
  Connection& x = *mX;
  Renderer* renderer = Director::getInstance()->getRenderer();
  releaseFrame(x);
  x.width = width;
  x.height = height;
  // Frames are drawn straight into the shared pixels; without them, into the renderer's own
  // and sent at each present.
  if (x.shm && !shareFrame(x, width, height)) x.shm = false;
  if (x.image) {
    renderer->setTarget(reinterpret_cast<unsigned char*>(x.image->data), width, height, x.image->bytes_per_line);
  } else {
    renderer->setTarget(nullptr, 0, 0, 0);
  }
  setFrameSize(float(width), float(height));
  x.wholeNext = true;
  Director::getInstance()->markSceneDirty();
}

X11WindowView::~X11WindowView() {
  waitForVideo();
  stopWatchingClock();
  Connection& x = *mX;
  if (x.window) {
    Director::getInstance()->getScheduler()->setWakeUp({});
    // The window's pixels go with it.
    if (x.image) Director::getInstance()->getRenderer()->setTarget(nullptr, 0, 0, 0);
    releaseFrame(x);
    XFreeGC(x.display, x.gc);
    XDestroyWindow(x.display, x.window);
    x.window = 0;
  }
  if (x.wake >= 0) ::close(x.wake);
  if (x.display) XCloseDisplay(x.display);
}

void X11WindowView::showIcon() {
  Connection& x = *mX;
  if (!x.window || !mIcon) return;
  const int w = cairo_image_surface_get_width(mIcon), h = cairo_image_surface_get_height(mIcon);
  const int stride = cairo_image_surface_get_stride(mIcon);
  const unsigned char* data = cairo_image_surface_get_data(mIcon);
  if (!data || w <= 0 || h <= 0) return;
  // Width, height, then ARGB pixels, each in a long (the property's 32-bit items are longs to
  // Xlib). cairo's pixels are premultiplied; their soft edges only darken a little.
  std::vector<unsigned long> icon;
  icon.reserve(2 + std::size_t(w) * std::size_t(h));
  icon.push_back(unsigned(w));
  icon.push_back(unsigned(h));
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
    for (int i = 0; i < w; ++i) icon.push_back(row[i]);
  }
  XChangeProperty(x.display, x.window, x.atom(Connection::NetWmIcon), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(icon.data()), int(icon.size()));
}

void X11WindowView::moveForShake(int dx, bool first) {
  Connection& x = *mX;
  if (first) {
    Window child = 0;
    XTranslateCoordinates(x.display, x.window, RootWindow(x.display, x.screen), 0, 0, &x.shakeX, &x.shakeY, &child);
    return;
  }
  XMoveWindow(x.display, x.window, x.shakeX + dx, x.shakeY);
}

void X11WindowView::present(const Renderer& renderer) {
  Connection& x = *mX;
  if (!x.window) return;
  cairo_surface_t* s = renderer.surface();
  if (s) {
    // Only the area the frame drew again, unless the window's pixels are unknown.
    Renderer::Area area = renderer.drawnArea();
    if (x.wholeNext) area = Renderer::Area{0, 0, renderer.width(), renderer.height()};
    const int x0 = std::clamp(area.x, 0, x.width), y0 = std::clamp(area.y, 0, x.height);
    const int w = std::min(area.x + area.w, x.width) - x0, h = std::min(area.y + area.h, x.height) - y0;
    if (w > 0 && h > 0) {
      auto* pixels = cairo_image_surface_get_data(s);
      const int stride = cairo_image_surface_get_stride(s);
      if (x.image) {
        // A frame drawn elsewhere (off the shared pixels) is copied into them first.
        if (!(renderer.drawsIntoTarget() && pixels == reinterpret_cast<unsigned char*>(x.image->data))) {
          finishPuts(x);
          const int rows = std::min(h, cairo_image_surface_get_height(s) - y0);
          const int cols = std::min(w, cairo_image_surface_get_width(s) - x0);
          for (int y = 0; y < rows && cols > 0; ++y)
            std::memcpy(x.image->data + std::size_t(y0 + y) * x.image->bytes_per_line + std::size_t(x0) * 4,
                        pixels + std::size_t(y0 + y) * stride + std::size_t(x0) * 4, std::size_t(cols) * 4);
        }
        XShmPutImage(x.display, x.window, x.gc, x.image, x0, y0, x0, y0, unsigned(w), unsigned(h), False);
        x.pendingPuts = true;
      } else {
        XImage* image = XCreateImage(x.display, x.visual, unsigned(x.depth), ZPixmap, 0,
                                     reinterpret_cast<char*>(pixels), unsigned(cairo_image_surface_get_width(s)),
                                     unsigned(cairo_image_surface_get_height(s)), 32, stride);
        if (image) {
          XPutImage(x.display, x.window, x.gc, image, x0, y0, x0, y0, unsigned(w), unsigned(h));
          image->data = nullptr;  // the renderer's
          XDestroyImage(image);
        }
      }
      x.wholeNext = false;
      if (!x.shownOnce) {
        // The first frame counts as shown once the server has put it.
        x.shownOnce = true;
        XSync(x.display, False);
        x.pendingPuts = false;
      } else {
        XFlush(x.display);
      }
    }
  }
  stepShake();
}

bool X11WindowView::pollEvents() {
  Connection& x = *mX;
  if (!x.window) return true;
  Display* d = x.display;
  bool open = true;
  while (open && XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    switch (e.type) {
      case ClientMessage:
        if (e.xclient.message_type == x.atom(Connection::Protocols) &&
            Atom(e.xclient.data.l[0]) == x.atom(Connection::DeleteWindow)) {
          deliverClosed();
          open = false;
        }
        break;
      case DestroyNotify:
        if (e.xdestroywindow.window == x.window) {
          deliverClosed();
          x.window = 0;  // gone already: nothing of it is to be freed
          open = false;
        }
        break;
      case ConfigureNotify:
        if (e.xconfigure.width != x.width || e.xconfigure.height != x.height)
          resizeFrame(std::max(1, e.xconfigure.width), std::max(1, e.xconfigure.height));
        break;
      case Expose:
        // Uncovered or shown again: what the window showed may be gone.
        x.wholeNext = true;
        Director::getInstance()->markSceneDirty();
        break;
      case MapNotify:
        x.mapped = true;
        if (x.hidden) {
          x.hidden = false;
          deliverRestored();
        }
        x.wholeNext = true;
        Director::getInstance()->markSceneDirty();
        break;
      case UnmapNotify:
        // Minimised: the desktop's going to the background.
        if (x.mapped) {
          x.mapped = false;
          x.hidden = true;
          deliverMinimised();
        }
        break;
      case ButtonPress:
        x.lastTime = e.xbutton.time;
        if (e.xbutton.button != Button1) break;
        x.mouseDown = true;
        deliverTouch(Phase::BEGAN, 0, frameToDesign(float(e.xbutton.x), float(e.xbutton.y)));
        break;
      case MotionNotify:
        if (!x.mouseDown) break;
        deliverTouch(Phase::MOVED, 0, frameToDesign(float(e.xmotion.x), float(e.xmotion.y)));
        break;
      case ButtonRelease:
        x.lastTime = e.xbutton.time;
        if (e.xbutton.button != Button1 || !x.mouseDown) break;
        x.mouseDown = false;
        deliverTouch(Phase::ENDED, 0, frameToDesign(float(e.xbutton.x), float(e.xbutton.y)));
        break;
      case KeyPress:
      case KeyRelease: {
        x.lastTime = e.xkey.time;
        const bool pressed = e.type == KeyPress;
        const KeySym key = XLookupKeysym(&e.xkey, 0);
        if (key == XK_Escape || key == kBackKeySym) {
          if (pressed == x.backDown) break;  // a held key's repeat
          x.backDown = pressed;
          deliverBackKey(pressed);
        } else if (key == XK_F12) {
          if (pressed && !x.screenshotDown) deliverScreenshotKey();
          x.screenshotDown = pressed;
        }
        break;
      }
      case SelectionRequest:
        answerClipboard(x, e.xselectionrequest);
        break;
      case SelectionClear:
        if (e.xselectionclear.selection == x.atom(Connection::Clipboard)) {
          x.ownsClipboard = false;
          x.clipboard.clear();
        }
        break;
      default:
        break;
    }
  }
  return open;
}

void X11WindowView::beforeDraw() {
  // The frame is drawn into the shared pixels: the server must have finished with them.
  if (mX->window) finishPuts(*mX);
}

void X11WindowView::waitForNextFrame(double seconds) {
  Connection& x = *mX;
  const auto due = x.lastTick + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  if (Clock::now() < due) std::this_thread::sleep_until(due);
  x.lastTick = Clock::now();
}

void X11WindowView::waitForEvents(double seconds) {
  // Nothing is due before seconds: sleep until then, or until input (or queued work) comes.
  Connection& x = *mX;
  if (x.window) {
    XFlush(x.display);
    if (XEventsQueued(x.display, QueuedAlready) == 0) {
      pollfd fds[2] = {{ConnectionNumber(x.display), POLLIN, 0}, {x.wake, POLLIN, 0}};
      // Rounded up: waking a little early would only cost a frame that finds nothing due.
      const double ms = std::ceil(seconds * 1000);
      ::poll(fds, 2, ms >= double(INT_MAX) ? INT_MAX : int(std::max(0.0, ms)));
      std::uint64_t count = 0;
      if (fds[1].revents & POLLIN) {
        while (::read(x.wake, &count, sizeof count) > 0) {
        }
      }
    }
  } else {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
  x.lastTick = Clock::now();
}

bool X11WindowView::copyToClipboard(const std::string& text, std::string* error) {
  Connection& x = *mX;
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (!x.window) return fail("no window is open");
  if (text.size() > kMaxClipboardBytes) return fail("the text is too long for the clipboard");
  const Atom clipboard = x.atom(Connection::Clipboard);
  XSetSelectionOwner(x.display, clipboard, x.window, x.lastTime);
  if (XGetSelectionOwner(x.display, clipboard) != x.window) return fail("the X server did not give the clipboard");
  x.clipboard = text;
  x.ownsClipboard = true;
  return true;
}

namespace {
// Gives the clipboard's text to a program that asks for it (or says which forms it comes in).
void answerClipboard(X11WindowView::Connection& x, const XSelectionRequestEvent& request) {
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = x.display;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  reply.property = None;
  // Old clients name no property: the target's name is used for it.
  const Atom property = request.property != None ? request.property : request.target;
  const Atom utf8 = x.atom(X11WindowView::Connection::Utf8);
  if (request.selection == x.atom(X11WindowView::Connection::Clipboard) && x.ownsClipboard) {
    if (request.target == x.atom(X11WindowView::Connection::Targets)) {
      // UTF-8 only: Latin-1 (STRING) cannot hold Vietnamese.
      const Atom targets[] = {x.atom(X11WindowView::Connection::Targets), utf8,
                              x.atom(X11WindowView::Connection::Text)};
      XChangeProperty(x.display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(targets), 3);
      reply.property = property;
    } else if (request.target == utf8 || request.target == x.atom(X11WindowView::Connection::Text)) {
      XChangeProperty(x.display, request.requestor, property, utf8, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(x.clipboard.data()), int(x.clipboard.size()));
      reply.property = property;
    }
  }
  XSendEvent(x.display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
  XFlush(x.display);
}

}  // namespace

}  // namespace eng
