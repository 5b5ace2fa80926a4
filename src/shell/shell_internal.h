// The shell's inner state, shared by its translation units; not for the host's code.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <mutex>
#include <set>

#include "core/event_room.h"
#include "shell/app.h"
#include "shell/gobject_ptr.h"
#include "shell/window_feature.h"

namespace tessik::shell {

struct UserScriptUnref {
  void operator()(WebKitUserScript* p) const noexcept {
    if (p) webkit_user_script_unref(p);
  }
};
using UserScriptPtr = std::unique_ptr<WebKitUserScript, UserScriptUnref>;

// Moving the frameless window from the page's drag region and resizing it by its edges
// (window_drag.cpp).
struct DragState {
  // The last press of a mouse button on the page: a drag of the window starts from it.
  struct Press {
    guint button = 0;
    double x_root = 0, y_root = 0;
    guint32 time = GDK_CURRENT_TIME;
  } last_press;
  GdkWindowEdge pointer_edge = GdkWindowEdge(-1);  // the resize edge under the pointer, if any
};

// A close request that the page may guard, once it has the keys typed before it
// (window_close.cpp).
struct CloseRequest {
  bool pending = false;  // the page was asked to close and has not taken it yet
  guint timer = 0;
  // Key presses given to the view, and those the page has seen: WebKit hands a press
  // to the page only once the page took the one before, so a busy page lags behind.
  std::uint64_t keys_pressed = 0;
  std::uint64_t keys_seen = 0;
  bool waits_for_keys = false;
  guint keys_timer = 0;
};

struct Window {
  App::Impl* owner = nullptr;
  std::string label;
  GtkWidget* widget = nullptr;    // the toplevel; GTK owns it until it is destroyed
  GtkWidget* overlay = nullptr;   // fills `widget`: the view, and the features' widgets over it
  WebKitWebView* view = nullptr;  // in `overlay`
  std::string url;                // the app's page it shows
  GObjectPtr<WebKitUserContentManager> content;
  UserScriptPtr bridge;                                      // the page bridge, as injected into the next page
  std::optional<std::string> restarted;                      // what the bridge tells the next page
  std::map<std::string, std::set<std::uint64_t>> listeners;  // event -> page handler ids
  bool page_gone = false;                                    // its web process ended

  GdkWindowState state = GdkWindowState(0);
  bool resizable = true;
  DragState drag;
  CloseRequest close;
  // The program's own parts of this window, made last and ended first.
  std::vector<std::shared_ptr<WindowFeature>> features;
};

inline constexpr gint64 kEventGapUs = 8000;
inline constexpr std::size_t kEventBatchBytes = 128 << 10;

// Events from any thread, drained on the main loop by one source at a time.
//
// The web process runs every evaluation that has reached it before it draws the next
// frame, so a flood of events (an engine printing thousands of lines) sent as fast as it
// comes holds the page's frames back until the flood ends. The page is given one batch of
// at most `kEventBatchBytes` at a time, the next only once it has run the last one and at
// least `kEventGapUs` after the last was sent, so that frames are drawn in between. A
// source that waits for room (`App::wait_for_room`) goes on once less than two batches
// wait.
struct EventQueue {
  struct Event {
    std::string name;
    std::string payload_json;
  };
  std::mutex mutex;
  std::deque<Event> pending;
  bool scheduled = false;
  // Evaluations sent to the page that it has not finished yet.
  std::size_t in_flight = 0;
  bool watched = false;
  // When the queue was last drained, in g_get_monotonic_time() microseconds.
  gint64 last_drain = 0;
  core::EventRoom room{2 * kEventBatchBytes};
};
// An evaluation unanswered for this long no longer holds the queue back.
inline constexpr gint64 kEventAnswerUs = 1000000;

struct App::Impl {
  App* app = nullptr;
  core::AppContext context;
  Options options;
  std::map<std::string, CommandHandler> commands;
  std::map<std::string, Plugin> plugins;
  SetupStep setup;
  RunEventCallback on_event;
  GObjectPtr<WebKitWebContext> web_context;
  std::vector<std::unique_ptr<Window>> windows;
  std::string bridge_token;    // known only to the app's own top frame
  bool cpu_rendering = false;  // no GPU: the page is drawn without hardware acceleration
  bool start_theme = false;    // GTK reads the desktop's theme once the first page's process started
  std::shared_ptr<EventQueue> events = std::make_shared<EventQueue>();
  std::vector<WindowFeatureFactory> window_features;

  Window* window(std::string_view label);
};

// heap.cpp: called first; keeps large blocks the host frees from staying in its heap.
void keep_heap_small();

// page_code.cpp: called before the page's process starts; makes it compile less of the
// page's start-up code.
void keep_page_code_small();

// library_preload.cpp: called before WebKit starts its processes; makes them link sooner.
void preload_speech_voice();

// session_bus.cpp: called before gtk_init; spares the search for a session bus that cannot be.
void skip_missing_session_bus();

// rendering.cpp: called before gtk_init; true when the page is to be drawn on the CPU.
bool prepare_rendering();

// start_theme.cpp: before gtk_init, true when the first widgets are made under an empty
// theme; the variable that names it goes before the page's processes start, and GTK
// reads the desktop's theme once they have been started.
bool start_without_theme();
void forget_start_theme();
void read_desktop_theme();

// color_scheme.cpp: makes GTK, and so the page, follow the desktop's light or dark.
void follow_color_scheme();

// web_context.cpp
GObjectPtr<WebKitWebContext> make_web_context(App::Impl& impl);

// asset_scheme.cpp
void register_asset_scheme(WebKitWebContext* context, const core::AppContext& app_context);
std::string app_url(std::string_view path);

// window.cpp: creates the window and its web view and starts loading its page.
std::optional<std::string> create_window(App::Impl& impl, const core::WindowConfig& config);

// window_state.cpp: maximised, full screen and the like, as the window manager says.
void track_window_state(Window& window);
bool has_state(const Window& window, GdkWindowState flag);
// Whether the window manager lists `state` in the window's _NET_WM_STATE.
bool window_manager_says(const Window& window, const char* state);
void toggle_maximize(Window& window);
// In physical pixels: the frame's (the window manager's border included) or the client area's.
nlohmann::json size_of(const Window& window, bool outer);
nlohmann::json position_of(const Window& window, bool outer);

// window_drag.cpp: resize edges along the view's border, and moves from the drag region.
void connect_window_drag(Window& window);
void start_dragging(Window& window);

// window_close.cpp: the close request, which waits for the keys typed before it and
// asks the page when it listens.
void connect_close_request(Window& window);
void request_close(Window& window);
void destroy_window(Window& window);
void stop_close_timers(Window& window);

// window_commands.cpp: the page's window commands, "plugin:window|...".
Plugin window_plugin();

// page_bridge.cpp
// Injects the bridge into the app's pages of `window.content` and takes their messages.
void connect_page_bridge(Window& window);
// Injects the bridge into the next page of the window, telling it `window.restarted`.
void install_bridge(Window& window);
bool has_listeners(const Window& window, std::string_view event);
std::string dispatch_script(std::string_view event, std::string_view payload_json);
// Sends the events to every window that listens; answers how many evaluations it
// started, each of which calls `done` with `data` once the page has run it.
std::size_t deliver_events(App::Impl& impl, const std::deque<EventQueue::Event>& events, GAsyncReadyCallback done,
                           gpointer data);
void forget_listeners(Window& window);
void dispatch_command(App::Impl& impl, Window& window, Invocation call, Reply reply);

#ifdef TESSIK_AUTOMATION
// test_seams.cpp: test builds only.
void start_test_seams(App::Impl& impl);
// A window's own seams, set up before its page loads: start.js and draws.json.
void start_window_seams(WebKitWebView* view, const Options& options);
#endif

}  // namespace tessik::shell
