/*
 * Turns the arguments of the page's set_host_look and set_panes_box commands into PageLook and
 * PanesBox values, throwing std::invalid_argument on any malformed one, and keeps them in the
 * HostLook that windows share. A new look registers its font files, rewrites the single GTK style
 * sheet if one exists yet, then calls every listener; new panes only call the listeners. The style
 * sheet is made on the first style() call, which applies whatever look was set before it.
 */
#include "features/page_look.h"

#include <cmath>
#include <cstdio>

namespace tessik::features {
namespace {

using nlohmann::json;

// Requires `name` to exist with exactly `type`; only the string check names the type in its
// message, so a missing "texts" object reports "texts is missing or not of its kind".
const json& member(const shell::Invocation& call, const json& object, const char* name, json::value_t type) {
  const auto it = object.find(name);
  if (it == object.end() || it->type() != type) {
    throw std::invalid_argument(call.command + ": " + name + " is missing or not " +
                                (type == json::value_t::string ? "a string" : "of its kind"));
  }
  return *it;
}

std::string text_of(const shell::Invocation& call, const json& texts, const char* key) {
  return member(call, texts, key, json::value_t::string).get<std::string>();
}

core::Rgba color_of(const shell::Invocation& call, const json& colors, const char* name) {
  // An empty result from parse_hex_color rejects the colour, whatever text it was.
  const auto color = core::parse_hex_color(member(call, colors, name, json::value_t::string).get<std::string>());
  if (!color) throw std::invalid_argument(call.command + ": the colour " + name + " must be written #rrggbb");
  return *color;
}

// A length in CSS pixels, within what a screen can show.
double length_of(const shell::Invocation& call, const json& object, const char* name, double least) {
  const auto it = object.find(name);
  // NaN and infinities fail isfinite; both bounds are inclusive, so the font size may be exactly 1
  // and a pane distance exactly 0 or 100000.
  if (it == object.end() || !it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < least ||
      it->get<double>() > 100000) {
    throw std::invalid_argument(call.command + ": " + name + " must be a length in pixels");
  }
  return it->get<double>();
}

std::vector<std::string> strings_of(const shell::Invocation& call, const json& object, const char* name) {
  std::vector<std::string> list;
  const auto it = object.find(name);
  // Order is kept and an empty list is accepted; one non-string item rejects the whole list.
  if (it == object.end() || !it->is_array())
    throw std::invalid_argument(call.command + ": " + name + " must be a list");
  for (const json& item : *it) {
    if (!item.is_string()) throw std::invalid_argument(call.command + ": " + name + " must hold strings");
    list.push_back(item.get<std::string>());
  }
  return list;
}

}  // namespace

PageLook page_look_of(const shell::Invocation& call) {
  PageLook look;
  const json& texts = member(call, call.args, "texts", json::value_t::object);
  // Brace initialisation is positional, so these keys must stay in the order of PageTexts'
  // members.
  look.texts = {text_of(call, texts, "stuckTitle"), text_of(call, texts, "stuckText"),
                text_of(call, texts, "wait"),       text_of(call, texts, "terminate"),
                text_of(call, texts, "pageSays"),   text_of(call, texts, "ok"),
                text_of(call, texts, "cancel"),     text_of(call, texts, "stopPageDialogs")};
  const json& colors = member(call, call.args, "colors", json::value_t::object);
  // Likewise positional: this order must follow core::PageColors' fields.
  look.colors = {
      color_of(call, colors, "background"), color_of(call, colors, "panel"),  color_of(call, colors, "text"),
      color_of(call, colors, "dim"),        color_of(call, colors, "line"),   color_of(call, colors, "border"),
      color_of(call, colors, "error"),      color_of(call, colors, "accent"), color_of(call, colors, "focus")};
  const json& font = member(call, call.args, "font", json::value_t::object);
  look.font = {strings_of(call, font, "families"), length_of(call, font, "size", 1)};
  look.font_files = strings_of(call, font, "files");
  return look;
}

PanesBox panes_box_of(const shell::Invocation& call) {
  return {length_of(call, call.args, "left", 0), length_of(call, call.args, "top", 0),
          length_of(call, call.args, "right", 0), length_of(call, call.args, "bottom", 0)};
}

void HostLook::set_look(const assets::AssetTable& table, PageLook look) {
  // Fonts are registered before restyle so that their families can lead the CSS, and listeners are
  // told last so that they read the finished look.
  look_ = std::move(look);
  fonts_.add(table, look_.font_files);
  restyle();
  tell();
}

void HostLook::set_panes(PanesBox panes) {
  panes_ = panes;
  tell();
}

void HostLook::style(GdkScreen* screen) {
  // Only the first call installs the provider; later calls, even for another screen, do nothing.
  if (style_) return;
  style_ = shell::adopt(gtk_css_provider_new());
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(style_.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  restyle();
}

void HostLook::draw(GtkWidget* text, int weight) const {
  char axes[64];
  // The optical size comes from the first registered font with that axis: weight 600 and a default
  // of 14 give "wght=600,opsz=14.00".
  if (const auto size = fonts_.optical_size()) {
    std::snprintf(axes, sizeof axes, "wght=%d,opsz=%.2f", weight, *size);
  } else {
    std::snprintf(axes, sizeof axes, "wght=%d", weight);
  }
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_variations(description, axes);
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_font_desc_new(description));
  // Any widget that is not an entry is treated as a label.
  if (GTK_IS_ENTRY(text)) {
    gtk_entry_set_attributes(GTK_ENTRY(text), attributes);
  } else {
    gtk_label_set_attributes(GTK_LABEL(text), attributes);
  }
  pango_attr_list_unref(attributes);
  pango_font_description_free(description);
}

int HostLook::listen(std::function<void()> changed) {
  // Ids count up from 0 and are never reused, so forgetting an old id cannot drop a newer
  // listener; forgetting an unknown id does nothing.
  listeners_.emplace(next_listener_, std::move(changed));
  return next_listener_++;
}

void HostLook::forget(int listener) { listeners_.erase(listener); }

// The page's own files come first, by the names their families have in them.
void HostLook::restyle() {
  // Without a provider there is nothing to restyle; style() calls this once it makes one.
  if (!style_) return;
  core::PageFont font = look_.font;
  // Registered family "X" before look families ["Y", "sans-serif"] gives ["X", "Y", "sans-serif"].
  font.families.insert(font.families.begin(), fonts_.families().begin(), fonts_.families().end());
  const std::string css = core::host_css(look_.colors, font);
  gtk_css_provider_load_from_data(style_.get(), css.c_str(), static_cast<gssize>(css.size()), nullptr);
}

void HostLook::tell() {
  for (auto& [id, changed] : listeners_) changed();
}

void add_look_commands(shell::Builder& builder, std::shared_ptr<HostLook> look) {
  builder.command(std::string(kHostLookCommand),
                  shell::guarded([look](shell::App& app, const shell::Invocation& call, shell::Reply& reply) {
                    // The arguments are parsed before set_look, so a malformed command throws
                    // before any state changes.
                    look->set_look(app.context().assets, page_look_of(call));
                    reply.resolve();
                  }));
  builder.command(std::string(kPanesBoxCommand),
                  shell::guarded([look](shell::App&, const shell::Invocation& call, shell::Reply& reply) {
                    look->set_panes(panes_box_of(call));
                    reply.resolve();
                  }));
}

}  // namespace tessik::features
