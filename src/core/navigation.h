#pragma once

#include <string_view>

namespace tessik::core {

enum class Destination {
  App,       // a page of the app's own origin
  Loopback,  // the engine's web server for browser runs: only ever inside a frame
  Web,       // any other http or https page: only inside a browser run's page
  Inert,     // about:blank, about:srcdoc, data: and blob: documents, for frames
  Other,     // everything else (files, other schemes): never loaded
};

Destination classify_navigation(std::string_view uri);

// Whether a frame may go to `uri`: the app's own page admits frames from the loopback
// server alone (its policy's frame-src), and a browser run's page there may frame the
// web. The top frame only ever shows the app's own pages.
inline bool frame_may_load(std::string_view uri) { return classify_navigation(uri) != Destination::Other; }
inline bool top_frame_may_load(std::string_view uri) { return classify_navigation(uri) == Destination::App; }

}  // namespace tessik::core
