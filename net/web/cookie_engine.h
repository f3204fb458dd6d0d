// The user's cookies (--cookies) in libcurl's own cookie engine, which matches
// domain and path again on every redirect of a transfer, so that a cookie never
// follows a redirect to a host or path it does not belong to.
#pragma once

#include <curl/curl.h>

#include <string_view>

#include "net/download/network_settings.h"

namespace yj {

// Puts the cookies a transfer starting at `url` may carry into the engine of
// `handle` (its own, or the shared store it is attached to: attach first).
// Nothing happens without cookies.
void LoadUserCookies(CURL* handle, const NetworkSettings& settings, std::string_view url);

}  // namespace yj
