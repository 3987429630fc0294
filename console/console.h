#pragma once
// The console of the screens: the text screen and the line input together.

#include "interfaces/device.h"
#include "console/line_input.h"
#include "console/screen.h"

namespace korvanex {

class Console : public Screen, public LineInput {
public:
    explicit Console(Device& device) : LineInput(static_cast<Screen&>(*this), device) {}
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;
};

}  // namespace korvanex
