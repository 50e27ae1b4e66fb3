// A way to fail that a fault driver runs when its name is chosen.
#pragma once

#include <string_view>

namespace frame_driver {

struct Driver {
  std::string_view name;
  void (*run)();
};

}  // namespace frame_driver
