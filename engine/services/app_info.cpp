/*
 * Reports the version and debug state of the build and filters the addresses the application may
 * open. OpenUrl runs an address through IsWebAddress, records it and passes it to the virtual
 * Launch, so an override there receives addresses already checked by OpenUrl.
 */
#include "engine/services/app_info.h"

#include <cctype>

#include "engine/services/log.h"

#ifndef DANGLE_VERSION
#define DANGLE_VERSION "0.0.0"
#endif

namespace dangle {

AppInfo& ServiceDefault<AppInfo>::Get() {
    static AppInfo* instance = new AppInfo();
    return *instance;
}

std::string AppInfo::Version() const { return DANGLE_VERSION; }

bool AppInfo::IsDebugBuild() const {
    if (debugOverride_) return *debugOverride_;
#ifdef DANGLE_DEBUG_BUILD
    return true;
#else
    return false;
#endif
}

bool AppInfo::IsWebAddress(std::string_view url) {
    auto startsWithNoCase = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            // Only the address side is lowered, so prefixes must be given in lower case. The cast
            // matters because tolower is undefined for negative char values.
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        }
        return true;
    };
    size_t rest;
    if (startsWithNoCase("https://")) {
        rest = 8;
    } else if (startsWithNoCase("http://")) {
        rest = 7;
    } else {
        return false;
    }
    if (rest >= url.size()) return false;
    // The host part must be there: not empty, and not starting the path or query right away.
    const char first = url[rest];
    if (first == '/' || first == '?' || first == '#') return false;
    for (char c : url) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) return false;
    }
    return true;
}

void AppInfo::OpenUrl(const std::string& url) {
    if (!IsWebAddress(url)) {
        Log::Error("Refused to open \"" + url + "\": only http:// and https:// addresses are opened");
        return;
    }
    openedUrls_.push_back(url);
    Launch(url);
}

void AppInfo::Launch(const std::string& url) { Log::Info("Open URL " + url); }

}  // namespace dangle
