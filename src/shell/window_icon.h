// The window's icon, made from the raw pixels of the configuration.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "core/config_record.h"
#include "shell/gobject_ptr.h"

namespace tessik::shell {

// A pixbuf over the icon's RGBA rows, which must outlive it; none when the pixels do
// not fill the stated size. Needs no display.
GObjectPtr<GdkPixbuf> icon_pixbuf(const core::Icon& icon);

}  // namespace tessik::shell
