// Test builds only: the folder of seams through which whole-program tests see what
// WebDriver cannot (Options::seam_dir). The shell's own seam is the page probe; the
// program's features write theirs with `write_seam`.
#pragma once
#ifdef TESSIK_AUTOMATION

#include <gtk/gtk.h>

#include <nlohmann/json.hpp>
#include <string_view>

#include "shell/app.h"

namespace tessik::shell {

// Writes `value` as the file `name` of the seam folder, whole, so that a reader never
// sees half a file. Nothing without a seam folder.
void write_seam(const App& app, std::string_view name, const nlohmann::json& value);

// Where `widget` is in its window, as {x, y, width, height} in window coordinates.
nlohmann::json place_in_window(GtkWidget* widget);

}  // namespace tessik::shell

#endif
