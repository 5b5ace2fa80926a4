// The window's first widgets are made under the empty start theme, and GTK reads the
// desktop's theme afterwards; a theme the user names is left alone. Needs a display.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "shell/shell_internal.h"

namespace {

// What the theme gives a button around its label: none from the empty theme.
int button_padding() {
  GtkWidget* button = gtk_button_new_with_label("Wait");
  g_object_ref_sink(button);
  GtkStyleContext* style = gtk_widget_get_style_context(button);
  GtkBorder padding{};
  gtk_style_context_get_padding(style, gtk_style_context_get_state(style), &padding);
  g_object_unref(button);
  return padding.left + padding.right + padding.top + padding.bottom;
}

TEST(StartTheme, LeavesTheThemeTheUserNamesAlone) {
  g_setenv("GTK_THEME", "Adwaita:dark", TRUE);
  EXPECT_FALSE(tessik::shell::start_without_theme());
  EXPECT_STREQ(g_getenv("GTK_THEME"), "Adwaita:dark");
  g_unsetenv("GTK_THEME");
}

TEST(StartTheme, MakesTheFirstWidgetsUnthemedThenReadsTheDesktopsTheme) {
  g_unsetenv("GTK_THEME");
  ASSERT_TRUE(tessik::shell::start_without_theme());
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  EXPECT_EQ(button_padding(), 0);

  tessik::shell::forget_start_theme();
  EXPECT_EQ(g_getenv("GTK_THEME"), nullptr);  // the page's processes never see it
  tessik::shell::read_desktop_theme();
  EXPECT_GT(button_padding(), 0);
}

}  // namespace
