// The values of the configuration record that Tessik runs with, all fixed at build time.
#pragma once

#include "assets/asset_table.h"
#include "core/config_record.h"

namespace tessik::app {

// Builds the application's configuration record from fixed data only. Throws only on
// an internal failure (one of its fixed texts not parsing).
core::AppContext build_app_context(const assets::AssetTable& assets);

}  // namespace tessik::app
