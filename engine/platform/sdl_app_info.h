#pragma once
// App info of the windowed game: an accepted web address opens in the system's browser.
#include "engine/services/app_info.h"

namespace dangle {

class SdlAppInfo : public AppInfo {
protected:
    void Launch(const std::string& url) override;
};

}  // namespace dangle
