// The test build: the product plus seams for whole-program tests. WebKitWebDriver starts
// it with --automation; tests may point it at another resource directory, and see
// through a folder of seams what WebDriver cannot (see shell/test_seams.cpp).
#include <cstring>
#include <string>

#include "app/start_app.h"

int main(int argc, char** argv) {
  tessik::shell::Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--automation") {
      options.automation = true;
    } else if (arg.starts_with("--resource-dir=")) {
      options.resource_dir = arg.substr(std::strlen("--resource-dir="));
    } else if (arg.starts_with("--seam-dir=")) {
      options.seam_dir = arg.substr(std::strlen("--seam-dir="));
    }
  }
  tessik::app::start_app(std::move(options));
}
