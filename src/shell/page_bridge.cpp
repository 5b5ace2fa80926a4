// Page to host: one script-message channel whose every message must carry the
// per-launch token. Host to page: events, through the page's dispatch function.
#include <cstdio>

#include "core/acl.h"
#include "core/navigation.h"
#include "shell/shell_internal.h"

// The page bridge's script text: a function expression that install_bridge follows with a call
// carrying the token, the label and the restart.
extern "C" const char tessik_page_bridge_js[];

namespace tessik::shell {
namespace {

using nlohmann::json;

// The handler's name; connect_page_bridge repeats it as the signal's detail "::tessik", so the two
// must change together.
constexpr const char* kChannel = "tessik";

// Compares without stopping at the first difference, so timing tells nothing.
bool same_token(std::string_view a, std::string_view b) {
  // A length mismatch returns at once, so only the length can show in timing; e.g. "ab" against
  // "ac" gives diff = 'b' ^ 'c' = 1, so false.
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// Answers one page message through WebKit's reply object. It holds its own references to that
// reply and to the script context, so a command may answer later, as a file dialog does once the
// user chooses.
class ScriptReply final : public Reply::Sink {
 public:
  ScriptReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(share(context)) {}
  ~ScriptReply() override { webkit_script_message_reply_unref(reply_); }

  // The page always gets a string: resolve(nullptr) sends the text "null", and bytes that are not
  // UTF-8 become replacement characters.
  void resolve(const json& value) override {
    // The page parses the answer: a JSON text carries any value, and text that is not
    // UTF-8 cannot break it.
    const std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    auto answer = adopt(jsc_value_new_string(context_.get(), text.c_str()));
    webkit_script_message_reply_return_value(reply_, answer.get());
  }

  void reject(std::string_view message) override {
    webkit_script_message_reply_return_error_message(reply_, std::string(message).c_str());
  }

 private:
  WebKitScriptMessageReply* reply_;
  GObjectPtr<JSCContext> context_;
};

// Returns TRUE on every path and answers on every path, either here or through dispatch_command.
// The Reply is made before the try so the catch can still reject.
gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* script_reply,
                    gpointer data) noexcept {
  auto* window = static_cast<Window*>(data);
  Reply reply(std::make_unique<ScriptReply>(script_reply, jsc_value_get_context(value)));
  try {
    json message;
    // A message that is not a string, or does not parse, never becomes an object. parse without
    // exceptions yields a discarded value, so it ends as the "(unnamed)" refusal below.
    if (jsc_value_is_string(value)) {
      GCharPtr text{jsc_value_to_string(value)};
      message = json::parse(text.get(), nullptr, false);
    }
    const std::string command = message.is_object() && message.contains("command") && message["command"].is_string()
                                    ? message["command"].get<std::string>()
                                    : std::string();
    // The sender check: only the app's own top frame knows the token; the page must
    // also still be one of the app's own.
    const bool from_app_page = message.is_object() && message.contains("token") && message["token"].is_string() &&
                               same_token(message["token"].get<std::string>(), window->owner->bridge_token) &&
                               window->view && webkit_web_view_get_uri(window->view) &&
                               core::top_frame_may_load(webkit_web_view_get_uri(window->view));
    if (command.empty()) {
      reply.reject(core::acl_refusal("(unnamed)"));
      return TRUE;
    }
    // A message that fails the sender check is treated as coming from another origin,
    // for which the list allows nothing, the program's own commands included.
    if (auto refused =
            core::check_command(window->owner->context.allowed_commands, command, window->label, from_app_page)) {
      reply.reject(*refused);
      return TRUE;
    }
    // A missing or null args becomes {}; any other non-object is refused before dispatch.
    json args = message.contains("args") ? message["args"] : json::object();
    if (args.is_null()) args = json::object();
    if (!args.is_object()) {
      reply.reject("invalid args for command " + command + ": expected an object");
      return TRUE;
    }
    // The reply moves on, and from here dispatch_command owns the answer.
    dispatch_command(*window->owner, *window, Invocation{command, std::move(args), window->label}, std::move(reply));
  } catch (const std::exception& e) {
    reply.reject(e.what());
  }
  return TRUE;
}

std::string string_arg(const Invocation& call, const char* name) {
  const auto it = call.args.find(name);
  if (it == call.args.end() || !it->is_string()) {
    throw std::invalid_argument("invalid args for command " + call.command + ": `" + name + "` must be a string");
  }
  return it->get<std::string>();
}

// Only non-negative integers pass; e.g. -1 or 1.5 throw, as does a missing key.
std::uint64_t id_arg(const Invocation& call, const char* name) {
  const auto it = call.args.find(name);
  if (it == call.args.end() || !it->is_number_unsigned()) {
    throw std::invalid_argument("invalid args for command " + call.command + ": `" + name +
                                "` must be a non-negative integer");
  }
  return it->get<std::uint64_t>();
}

// The built-in event commands: listeners live per window, so the host knows which
// events a page waits for.
bool event_command(App::Impl& impl, Window& window, const Invocation& call, std::string_view name, Reply& reply) {
  // Argument errors throw before the reply is answered; dispatch_command rejects with them.
  if (name == "listen") {
    // The id set drops duplicates, so listening twice with one id keeps one entry. The answer is
    // the id itself.
    const std::string event = string_arg(call, "event");
    const std::uint64_t id = id_arg(call, "handler");
    window.listeners[event].insert(id);
    reply.resolve(id);
    return true;
  }
  if (name == "unlisten") {
    const std::string event = string_arg(call, "event");
    const std::uint64_t id = id_arg(call, "eventId");
    // An unknown event still resolves. An emptied set is erased, so the map only holds events
    // someone waits for.
    if (auto it = window.listeners.find(event); it != window.listeners.end()) {
      it->second.erase(id);
      if (it->second.empty()) window.listeners.erase(it);
    }
    reply.resolve();
    return true;
  }
  if (name == "emit" || name == "emit_to") {
    // Both names hand the event and its payload text to App::emit; a missing payload is sent as
    // null.
    const std::string event = string_arg(call, "event");
    const json payload = call.args.contains("payload") ? call.args["payload"] : json();
    impl.app->emit(event, payload.dump(-1, ' ', false, json::error_handler_t::replace));
    reply.resolve();
    return true;
  }
  // False lets dispatch_command look for a registered "event" plugin next.
  return false;
}

// No world name is given, and done receives data once the page has run the script or failed.
void evaluate(WebKitWebView* view, const std::string& script, GAsyncReadyCallback done, gpointer data) {
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, done, data);
}

}  // namespace

// The signal's detail must match kChannel, or messages on the channel reach no handler.
void connect_page_bridge(Window& window) {
  install_bridge(window);
  WebKitUserContentManager* manager = window.content.get();
  g_signal_connect(manager, "script-message-with-reply-received::tessik", G_CALLBACK(on_message), &window);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kChannel, nullptr);
}

// Removing the previous script keeps one bridge per content manager. Otherwise the next page would
// run both, the old one with stale arguments.
void install_bridge(Window& window) {
  if (window.bridge) webkit_user_content_manager_remove_script(window.content.get(), window.bridge.get());
  const json restart = window.restarted ? json(*window.restarted) : json();
  // The script is a function expression; the token, the label and the restart reach it
  // as JSON literals.
  std::string source = tessik_page_bridge_js;
  // Each argument is dumped as a JSON literal, so quotes in the token or label cannot end the
  // string. A window labelled main gets "main", and a missing restart gets null.
  source +=
      "(" + json(window.owner->bridge_token).dump() + ", " + json(window.label).dump() + ", " + restart.dump() + ");\n";
  // The bridge is injected into the top frame only, before any of the page's own scripts run.
  window.bridge.reset(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(window.content.get(), window.bridge.get());
}

void forget_listeners(Window& window) { window.listeners.clear(); }

bool has_listeners(const Window& window, std::string_view event) {
  const auto it = window.listeners.find(std::string(event));
  return it != window.listeners.end() && !it->second.empty();
}

// For example, event "log" with payload {"a":1} gives window.__tessikHostDispatch("log",{"a":1});.
// An empty payload becomes null.
std::string dispatch_script(std::string_view event, std::string_view payload_json) {
  std::string script = "window.__tessikHostDispatch(";
  script += json(std::string(event)).dump(-1, ' ', false, json::error_handler_t::replace);
  script += ',';
  script += payload_json.empty() ? std::string_view("null") : payload_json;
  script += ");\n";
  return script;
}

void dispatch_command(App::Impl& impl, Window& window, Invocation call, Reply reply) {
  try {
    // For "plugin:dialog|open", 7 is the length of "plugin:", so set = "dialog" and name = "open".
    // Without a bar the command is refused like an unlisted one.
    if (call.command.starts_with("plugin:")) {
      const std::size_t bar = call.command.find('|');
      if (bar == std::string::npos) {
        reply.reject(core::acl_refusal(call.command));
        return;
      }
      const std::string set = call.command.substr(7, bar - 7);
      const std::string name = call.command.substr(bar + 1);
      // The built-in event commands are tried before any plugin, so a plugin named "event" only
      // sees names they do not take.
      if (set == "event" && event_command(impl, window, call, name, reply)) return;
      if (auto plugin = impl.plugins.find(set); plugin != impl.plugins.end()) {
        if (auto handler = plugin->second.commands.find(name); handler != plugin->second.commands.end()) {
          handler->second(*impl.app, call, std::move(reply));
          return;
        }
      }
      reply.reject("Command " + call.command + " is not implemented by Tessik");
      return;
    }
    if (auto handler = impl.commands.find(call.command); handler != impl.commands.end()) {
      handler->second(*impl.app, call, std::move(reply));
      return;
    }
    reply.reject("Command " + call.command + " not found");
  } catch (const std::exception& e) {
    reply.reject(e.what());
  }
}

// Windows without a view are skipped. Each window gets its listened-to events in queue order,
// joined into one script. The count tells the caller how many done callbacks will follow.
std::size_t deliver_events(App::Impl& impl, const std::deque<EventQueue::Event>& events, GAsyncReadyCallback done,
                           gpointer data) {
  std::size_t started = 0;
  for (auto& window : impl.windows) {
    if (!window->view) continue;
    // One evaluation carries all the events for one window.
    std::string script;
    for (const EventQueue::Event& event : events) {
      if (has_listeners(*window, event.name)) script += dispatch_script(event.name, event.payload_json);
    }
    if (script.empty()) continue;
    evaluate(window->view, script, done, data);
    ++started;
  }
  return started;
}

}  // namespace tessik::shell
