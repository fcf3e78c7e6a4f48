#pragma once
// What the application knows about itself: version, debug flag, and opening an address in the
// system browser.
//
// This headless one records and logs the addresses it is asked to open; the SDL one overrides
// `Launch` to hand an accepted address to the browser. Only http:// and https:// addresses are
// accepted: anything else (file:, javascript:, an address with blanks or control characters) is
// refused with an error line. An address is never passed to a shell.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/service_locator.h"

namespace dangle {

class AppInfo {
public:
    virtual ~AppInfo() = default;

    // The version of this build (DANGLE_VERSION).
    virtual std::string Version() const;
    // True in debug builds (DANGLE_DEBUG_BUILD) unless SetDebug said otherwise.
    virtual bool IsDebugBuild() const;
    void SetDebug(bool debug) { debugOverride_ = debug; }

    // Opens `url` when it is a web address; see the top of this file.
    virtual void OpenUrl(const std::string& url);
    // The addresses accepted so far, in order.
    const std::vector<std::string>& OpenedUrls() const { return openedUrls_; }

    // An http:// or https:// address with a host and no blanks or control characters.
    static bool IsWebAddress(std::string_view url);

protected:
    // Hands an accepted address to the system; the headless one only writes a line.
    virtual void Launch(const std::string& url);

private:
    std::optional<bool> debugOverride_;
    std::vector<std::string> openedUrls_;
};

template <>
struct ServiceDefault<AppInfo> {
    static AppInfo& Get();
};

}  // namespace dangle
